#pragma once
// A thrown object that flies straight across; its first collision, or leaving the view by a
// screen, deactivates it, which hands a pooled one back to its pool.
#include "engine/runtime/component.h"

namespace kivo::zumbo {

class HorizontalObstacles : public Component {
  KIVO_COMPONENT(HorizontalObstacles)
 public:
  int moveDirection = 1;
  float launchSpeed = 6;

  template <class V>
  void Fields(V& v) {
    v.Field("moveDirection", moveDirection);
    v.Field("launchSpeed", launchSpeed);
  }
  void Update() override;
  void OnCollisionEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
