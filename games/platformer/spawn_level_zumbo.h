#pragma once
// On the hero: a spawn trigger adds the next chunks (once per trigger), and a pass-through
// platform lets the hero through from below while it is inside the platform's trigger.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class LevelSpawnerZumbo;

class SpawnLevelZumbo : public Component {
  KIVO_COMPONENT(SpawnLevelZumbo)
 public:
  Ref<LevelSpawnerZumbo> levelSpawner;
  template <class V>
  void Fields(V& v) {
    v.Field("levelSpawner", levelSpawner);
  }
  void Start() override;
  void OnTriggerEnter2D(const Contact2D& c) override;
  void OnTriggerExit2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
