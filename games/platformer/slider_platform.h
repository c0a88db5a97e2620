#pragma once
// A platform that gives way: each touch of the hero pushes it once by (speed, speed2) times
// the frame's duration.
#include "engine/runtime/component.h"

namespace kivo::zumbo {

class SliderPlatform : public Component {
  KIVO_COMPONENT(SliderPlatform)
 public:
  float speed = 10;
  float speed2 = 10;

  template <class V>
  void Fields(V& v) {
    v.Field("speed", speed);
    v.Field("speed2", speed2);
  }
  void OnCollisionEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
