#pragma once
// The hero's contacts with pick-ups and named trigger objects: coins and gems, the sky tiles
// that extend the background upward, and markers the hero removes.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class ScoreManagerZumbo;

class PlayerCollisionZumbo : public Component {
  KIVO_COMPONENT(PlayerCollisionZumbo)
 public:
  Ref<ScoreManagerZumbo> myScoreManager;
  Ref<Object> oneWayObstacle;

  template <class V>
  void Fields(V& v) {
    v.Field("myScoreManager", myScoreManager);
  }

  void OnTriggerEnter2D(const Contact2D& c) override;

 private:
  void ExtendSky(Object& tile);
};

// Marks a sky tile that has already placed the tile above it, so re-entering its trigger
// copies nothing.
class SkyTileExtended : public Component {
  KIVO_COMPONENT(SkyTileExtended)
};

}  // namespace kivo::zumbo
