#pragma once
// A turning platform ("RotatingMultiColorPlatform", "RotMultGround" in its name): it turns
// zRotation degrees a second and hums while visible. Any other platform with this behaviour
// stays as it is and hums only when it was placed turned.
#include "engine/runtime/component.h"

namespace kivo::zumbo {

class RotatePlatform : public Component {
  KIVO_COMPONENT(RotatePlatform)
 public:
  float zRotation = 5;

  template <class V>
  void Fields(V& v) {
    v.Field("zRotation", zRotation);
  }
  void Update() override;
  bool Turns() const;
};

}  // namespace kivo::zumbo
