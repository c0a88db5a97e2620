#pragma once
// The hero's contacts with pick-ups and named trigger objects: coins and gems, the sky tiles
// that extend the background upward, markers the hero removes, and the switches ("MoveSachet",
// "MoveKhotifa") that start a waiting crossing object of the same chunk.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class ScoreManagerZumbo;
class OneWayObstacle;

class PlayerCollisionZumbo : public Component {
  KIVO_COMPONENT(PlayerCollisionZumbo)
 public:
  Ref<ScoreManagerZumbo> myScoreManager;
  // The crossing object the hero started last.
  Ref<OneWayObstacle> oneWayObstacle;

  template <class V>
  void Fields(V& v) {
    v.Field("myScoreManager", myScoreManager);
  }

  void OnTriggerEnter2D(const Contact2D& c) override;
  void OnCollisionEnter2D(const Contact2D& c) override;

 private:
  void ExtendSky(Object& tile);
  // The crossing object NAME in the switch's own chunk, else anywhere in the scene.
  OneWayObstacle* FindCrossing(const Object& from, std::string_view name) const;
};

// Marks a sky tile that has already placed the tile above it, so re-entering its trigger
// copies nothing.
class SkyTileExtended : public Component {
  KIVO_COMPONENT(SkyTileExtended)
};

}  // namespace kivo::zumbo
