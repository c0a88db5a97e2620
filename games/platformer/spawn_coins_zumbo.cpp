/*
 * Fills a chunk once, at Start, in two passes over the same spawn points: coins first, then gems.
 * Both passes share one helper that draws a point, removes it from the working list and puts an
 * instance there. The gem pass needs the finished coin list to find the coins it must remove.
 */
#include "games/platformer/spawn_coins_zumbo.h"

#include "engine/runtime/random.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(SpawnCoinsZumbo)

std::string SpawnCoinsZumbo::DidLoadLayout() {
  if (coinTemplate.Empty() || gemTemplate.Empty())
    return "SpawnCoinsZumbo needs its coinTemplate and gemTemplate";
  if (minCoinsToSpawn < 0 || maxCoinsToSpawn < minCoinsToSpawn)
    return "SpawnCoinsZumbo: minCoinsToSpawn must be 0 or more and at most maxCoinsToSpawn";
  if (gemSpawnPercentage < 0 || gemSpawnPercentage > 100)
    return "SpawnCoinsZumbo.gemSpawnPercentage must be within 0 to 100";
  return {};
}

void SpawnCoinsZumbo::Start() {
  auto& random = GameRandom::Shared().Stream("coins");
  // The upper bound of Range is exclusive, hence the + 1 to make maxCoinsToSpawn reachable.
  const int n = random.Range(minCoinsToSpawn, maxCoinsToSpawn + 1);
  auto place = [&](const PrefabRef& prefab, std::vector<Ref<Object>>& points) -> Object* {
    const size_t i = static_cast<size_t>(random.Range(0, static_cast<int>(points.size())));
    Object* point = points[i].Get();
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    // The point is already used up, so a reference that no longer resolves costs one item rather
    // than being drawn again.
    if (!point) return nullptr;
    Object* o = world().layouts().Instantiate(prefab, &object());
    if (!o) return nullptr;
    o->SetPosition(point->Position());
    o->SetRotation(point->Rotation());
    return o;
  };
  std::vector<Object*> coins;
  std::vector<Ref<Object>> free = coinSpawnPoints;
  for (int k = 0; k < n && !free.empty(); ++k)
    if (Object* c = place(coinTemplate, free)) coins.push_back(c);
  // Integer division rounds down: 7 coins at 50 percent give 3 gems.
  const int g = n * gemSpawnPercentage / 100;
  // Refilled so that gems can land on points the coins took.
  free = coinSpawnPoints;
  for (int k = 0; k < g && !free.empty(); ++k) {
    Object* gem = place(gemTemplate, free);
    if (!gem) continue;
    for (Object*& c : coins) {
      if (!c) continue;
      Vec2 d = c->Position() - gem->Position();
      if (d.x * d.x + d.y * d.y < 1e-10f) {
        world().Destroy(c);
        // Cleared so that later gems skip a coin already destroyed.
        c = nullptr;
      }
    }
  }
}

}  // namespace kivo::zumbo
