#pragma once
// Objects that cross a chunk. A plain one runs along x and is put back at initPose when it
// meets a trigger tagged "Back". A "Sachet" waits until the hero touches "MoveSachet", then
// drifts down and right; a "khotifa_0" waits for "MoveKhotifa", then flies off to the right.
#include "engine/runtime/component.h"

namespace kivo::zumbo {

class OneWayObstacle : public Component {
  KIVO_COMPONENT(OneWayObstacle)
 public:
  static constexpr float kSachetSpeed = 3;
  static constexpr float kKhotifaSpeed = 4;

  float initPose = -3;
  float speed = 3;
  bool moveSachet = false;
  bool moveKhotifa = false;

  template <class V>
  void Fields(V& v) {
    v.Field("initPose", initPose);
    v.Field("speed", speed);
  }
  void Update() override;
  void OnTriggerEnter2D(const Contact2D& c) override;

 private:
  bool IsSachet() const;
  bool IsKhotifa() const;
};

}  // namespace kivo::zumbo
