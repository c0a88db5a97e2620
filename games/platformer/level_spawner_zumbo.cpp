/*
 * Builds the tower from chunk templates and tracks the run's time to choose their difficulty.
 * DidLoadLayout checks the sets, Start stacks the first two chunks on the starting one, and
 * SpawnByTime adds further batches, both through SpawnRandomLevels. That method asks Pick for a
 * template, places the copy at the end marker of the newest entry in spawnedLevels, and records
 * its name in lastLevelName_ for the following Pick.
 */
#include "games/platformer/level_spawner_zumbo.h"

#include "engine/runtime/log.h"
#include "engine/runtime/random.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/level_property_zumbo.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(LevelSpawnerZumbo)

std::string LevelSpawnerZumbo::DidLoadLayout() {
  const std::pair<const char*, const std::vector<PrefabRef>*> sets[] = {
      {"easyLevels", &easyLevels}, {"mediumLevels", &mediumLevels}, {"hardLevels", &hardLevels}};
  for (auto [name, set] : sets) {
    // An empty set would leave the tower nothing to pick from.
    if (set->empty()) return std::string("LevelSpawnerZumbo.") + name + " is empty";
    for (auto& chunk : *set)
      if (LevelNameOf(chunk).empty())
        return std::string("LevelSpawnerZumbo.") + name + ": \"" + chunk.name +
               "\" is no chunk (its root needs a LevelPropertyZumbo with a levelName)";
  }
  if (levelSpawnerTemplate.Empty()) return "LevelSpawnerZumbo needs its levelSpawnerTemplate";
  if (spawnedLevels.empty() || !spawnedLevels.front())
    return "LevelSpawnerZumbo.spawnedLevels must start with the starting chunk";
  return {};
}

// Reads the template's file instead of a live copy, so Pick can compare chunks that are not in the
// world. The first LevelPropertyZumbo among the root's components decides; an unreadable file or a
// missing components array gives "".
std::string LevelSpawnerZumbo::LevelNameOf(const PrefabRef& chunk) {
  std::string error;
  const nlohmann::json* doc = world().layouts().File("prefabs/" + chunk.name + ".json", error);
  if (!doc) return {};
  auto components = doc->find("components");
  if (components == doc->end() || !components->is_array()) return {};
  for (auto& c : *components)
    if (c.value("type", "") == "LevelPropertyZumbo") return c.value("levelName", "");
  return {};
}

void LevelSpawnerZumbo::Start() {
  if (!spawnedLevels.empty() && spawnedLevels.front()) {
    // The starting chunk's name counts as the last pick, so the first spawned chunk differs from
    // it where the set allows.
    lastSpawnedLevel = spawnedLevels.front();
    if (auto* p = lastSpawnedLevel->GetComponent<LevelPropertyZumbo>())
      lastLevelName_ = p->levelName;
  }
  SpawnRandomLevels(easyLevels, 1);
  SpawnRandomLevels(mediumLevels, 1);
}

void LevelSpawnerZumbo::Update() {
  gameTime += world().time().deltaTime;
}

size_t LevelSpawnerZumbo::Pick(const std::vector<PrefabRef>& levelArray) {
  // Only among chunks named differently from the last one; when the set has none, any.
  std::vector<size_t> candidates;
  // With names A, B, C and last name B the candidates are 0 and 2; a set holding just B falls back
  // to index 0.
  for (size_t i = 0; i < levelArray.size(); ++i)
    if (LevelNameOf(levelArray[i]) != lastLevelName_) candidates.push_back(i);
  if (candidates.empty())
    for (size_t i = 0; i < levelArray.size(); ++i) candidates.push_back(i);
  auto& levels = GameRandom::Shared().Stream("levels");
  return candidates[static_cast<size_t>(levels.Range(0, static_cast<int>(candidates.size())))];
}

Vec2 LevelSpawnerZumbo::GetEndPointOfLastLevel(const Object* level) {
  if (!level) return {};
  auto* p = level->GetComponent<LevelPropertyZumbo>();
  if (!p || !p->levelFinish) return {};
  return {0, p->levelFinish->Position().y};
}

void LevelSpawnerZumbo::SpawnRandomLevels(const std::vector<PrefabRef>& levelArray,
                                          int numToSpawn) {
  if (levelArray.empty()) return;
  for (int n = 0; n < numToSpawn; ++n) {
    const PrefabRef& pick = levelArray[Pick(levelArray)];
    Object* chunk = world().layouts().Instantiate(pick, parent.Get());
    if (!chunk) continue;  // logged by the loader
    lastSpawnedLevel.Reset(chunk);
    lastLevelName_ = LevelNameOf(pick);
    chunk->SetLocalScale({kChunkScale, kChunkScale});
    // Read before the new chunk is appended, or the chunk would be placed at its own end marker.
    Object* newest = spawnedLevels.empty() ? nullptr : spawnedLevels.back().Get();
    chunk->SetPosition(GetEndPointOfLastLevel(newest));
    // The world placement fixes the height; this then centres the chunk on its parent. With an
    // unscaled, unrotated parent at (2, 10) and an end at y 30, local (-2, 20) becomes (0, 20).
    chunk->SetLocalPosition({0, chunk->localPosition().y});
    spawnedLevels.emplace_back(chunk);
    // The count carries over between calls, so the second chunk made by Start gets the first
    // trigger.
    if (++levelsSpawned == 2) {
      if (Object* trigger = world().layouts().Instantiate(levelSpawnerTemplate, chunk)) {
        trigger->SetLocalScale({kChunkScale, kChunkScale});
        trigger->SetLocalPosition({0, 0});
      }
      levelsSpawned = 0;
    }
  }
  if (spawnedLevels.size() > kKeptChunks) {
    if (Object* oldest = spawnedLevels.front().Get()) world().Destroy(oldest);
    spawnedLevels.erase(spawnedLevels.begin());
  }
}

void LevelSpawnerZumbo::SpawnByTime() {
  log::Info("spawn easylevels");
  // Below 120 s comes one easy and one medium chunk; exactly 120 already gives two medium, exactly
  // 240 two hard. Each branch asks for two, matching the trigger on every second chunk.
  if (gameTime < kMediumTime) {
    SpawnRandomLevels(easyLevels, 1);
    SpawnRandomLevels(mediumLevels, 1);
  } else if (gameTime < kHardTime) {
    SpawnRandomLevels(mediumLevels, 2);
  } else {
    SpawnRandomLevels(hardLevels, 2);
  }
}

}  // namespace kivo::zumbo
