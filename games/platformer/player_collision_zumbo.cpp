#include "games/platformer/player_collision_zumbo.h"

#include "engine/physics/contact2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/coin_controller_zumbo.h"
#include "games/platformer/level_property_zumbo.h"
#include "games/platformer/one_way_obstacle.h"
#include "games/platformer/score_manager_zumbo.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(PlayerCollisionZumbo)
KIVO_REGISTER_COMPONENT(SkyTileExtended)

void PlayerCollisionZumbo::OnTriggerEnter2D(const Contact2D& c) {
  Object& other = *c.object;
  const std::string& tag = other.tag();
  if (tag == "Coin" || tag == "Gem") {
    auto* coin = other.GetComponent<CoinControllerZumbo>();
    // A pick-up counts once: a second contact in the same step finds it collected.
    if (coin && !coin->collected && !other.IsDestroying()) {
      coin->collected = true;
      world().Destroy(&other);
      if (myScoreManager) {
        if (tag == "Coin")
          myScoreManager->AddCoin(coin->value);
        else
          myScoreManager->AddGem(coin->value);
      }
      if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("collectible");
    }
  }
  if (other.name().find("9fassStop") != std::string::npos)
    if (auto* sm = ZumboSoundManager::Get()) sm->StopSFX();
  if (other.name() == "SKY" && other.parent()) ExtendSky(*other.parent());
  if (other.name() == "Pos") world().Destroy(&other);
}

OneWayObstacle* PlayerCollisionZumbo::FindCrossing(const Object& from,
                                                   std::string_view name) const {
  // Several copies of a chunk may stand in the tower: the switch starts its own chunk's object.
  for (const Object* o = &from; o; o = o->parent()) {
    if (!o->GetComponent<LevelPropertyZumbo>()) continue;
    for (auto* crossing : o->GetComponentsInChildren<OneWayObstacle>())
      if (crossing->object().name() == name) return crossing;
    break;
  }
  Object* found = world().FindByName(name);
  return found ? found->GetComponent<OneWayObstacle>() : nullptr;
}

void PlayerCollisionZumbo::OnCollisionEnter2D(const Contact2D& c) {
  const std::string& name = c.object->name();
  const bool sachet = name == "MoveSachet";
  if (!sachet && name != "MoveKhotifa") return;
  OneWayObstacle* crossing = FindCrossing(*c.object, sachet ? "SachetSSh_0" : "khotifa_0");
  if (!crossing) return;
  oneWayObstacle.Reset(crossing);
  if (sachet)
    crossing->moveSachet = true;
  else
    crossing->moveKhotifa = true;
}

void PlayerCollisionZumbo::ExtendSky(Object& tile) {
  // Each tile places the one above it once; re-entering its trigger adds nothing.
  if (tile.GetComponent<SkyTileExtended>()) return;
  auto* sprite = tile.GetComponent<SpriteRenderer>();
  if (!sprite) return;
  tile.AddComponent<SkyTileExtended>();
  const float height = sprite->NaturalSize().y * tile.LossyScale().y;
  Object* copy = world().layouts().Copy(tile, tile.parent());
  if (!copy) return;
  copy->SetLocalScale(tile.localScale());
  // The copy's centre one tile height above this one's: tiles meet edge to edge.
  copy->SetPosition({0, tile.Position().y + height});
}

}  // namespace kivo::zumbo
