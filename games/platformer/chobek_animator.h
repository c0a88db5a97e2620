#pragma once
// A bouncy decoration: every collision bounces it; the drum and "bouncyChobbek" ones also
// sound.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::anim {
class Animator;
}

namespace kivo::zumbo {

class ChobekAnimator : public Component {
  KIVO_COMPONENT(ChobekAnimator)
 public:
  Ref<anim::Animator> animator;

  template <class V>
  void Fields(V& v) {
    v.Field("animator", animator);
  }
  void OnCollisionEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
