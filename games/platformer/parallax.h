#pragma once
// A background layer that climbs with the camera at a fraction of its pace.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class Parallax : public Component {
  KIVO_COMPONENT(Parallax)
 public:
  float length = 0;
  float startPos = 0;
  Ref<Object> cam;
  float parallaxEffect = 0.5f;

  template <class V>
  void Fields(V& v) {
    v.Field("cam", cam);
    v.Field("parallaxEffect", parallaxEffect);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace kivo::zumbo
