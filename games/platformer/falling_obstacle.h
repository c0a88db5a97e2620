#pragma once
// A falling object: a trigger child of a physics body that hangs until the hero comes under
// it, then drops. The gravity scale that makes it fall is positive (the world's gravity points
// down); a negative one would send it up.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {
class Rigidbody2D;
}

namespace kivo::zumbo {

class FallingObstacle : public Component {
  KIVO_COMPONENT(FallingObstacle)
 public:
  float newGravity = 50;
  Ref<Rigidbody2D> body;
  bool sfxPlay = false;

  template <class V>
  void Fields(V& v) {
    v.Field("newGravity", newGravity);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Update() override;
  void OnTriggerEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
