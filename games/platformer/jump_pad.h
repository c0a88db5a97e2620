#pragma once
// A jump pad: the hero that lands on it turns about and is thrown along the pad's direction.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class MovementTest;

class JumpPad : public Component {
  KIVO_COMPONENT(JumpPad)
 public:
  float bounce = 20000;
  float rotForce = 0;  // degrees, counter-clockwise from straight up
  Ref<MovementTest> playerMove;
  Ref<Object> player;

  template <class V>
  void Fields(V& v) {
    v.Field("bounce", bounce);
    v.Field("rotForce", rotForce);
  }
  void Start() override;
  void OnCollisionEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
