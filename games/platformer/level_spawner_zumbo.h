#pragma once
// The endless tower: chunks picked at random from three difficulty sets and stacked, each new
// one on the top of the last; at most four stay. The difficulty rises with the run's time.
// Picks come from the "levels" stream of the seeded random service, so a seed replays a tower.
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class LevelSpawnerZumbo : public Component {
  KIVO_COMPONENT(LevelSpawnerZumbo)
 public:
  static constexpr float kChunkScale = 1.164582f;
  static constexpr size_t kKeptChunks = 4;
  static constexpr float kMediumTime = 120;
  static constexpr float kHardTime = 240;

  std::vector<PrefabRef> easyLevels;
  std::vector<PrefabRef> mediumLevels;
  std::vector<PrefabRef> hardLevels;
  PrefabRef levelSpawnerTemplate;
  float gameTime = 0;
  int levelsSpawned = 0;
  std::vector<Ref<Object>> spawnedLevels;
  Ref<Object> parent;
  Ref<Object> lastSpawnedLevel;

  template <class V>
  void Fields(V& v) {
    v.Field("easyLevels", easyLevels);
    v.Field("mediumLevels", mediumLevels);
    v.Field("hardLevels", hardLevels);
    v.Field("levelSpawnerTemplate", levelSpawnerTemplate);
    v.Field("spawnedLevels", spawnedLevels);
    v.Field("parent", parent);
  }

  // Refuses an empty set and a template that is no chunk.
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  void SpawnRandomLevels(const std::vector<PrefabRef>& levelArray, int numToSpawn);
  // The chunks of a spawn trigger, by the run's time.
  void SpawnByTime();
  static Vec2 GetEndPointOfLastLevel(const Object* level);
  // The levelName of a chunk template, read from its file ("" when it has none).
  std::string LevelNameOf(const PrefabRef& chunk);

 private:
  size_t Pick(const std::vector<PrefabRef>& levelArray);
  std::string lastLevelName_;
};

}  // namespace kivo::zumbo
