#pragma once
// Lifts a form above the on-screen keyboard: MoveContainerUp slides the container's anchored
// height to 500 units, MoveContainerDown back to where it started, each in 0.3 seconds at
// constant speed. Bind them to a field's onSelect and onDeselect.
//
// Layout: {"type": "ScrollUIOnKeyboard", "containerRect": "@Canvas/SignIn/Form#RectTransform"}
#include "engine/anim/tween.h"
#include "engine/runtime/component.h"
#include "engine/runtime/math.h"

namespace kivo {

namespace ui {
class RectTransform;
}

class ScrollUIOnKeyboard : public Component {
  KIVO_COMPONENT(ScrollUIOnKeyboard)
 public:
  static constexpr float kRaisedHeight = 500;
  static constexpr float kDuration = 0.3f;

  Ref<ui::RectTransform> containerRect;
  Vec2 startPosition;  // the container's anchored position when this started

  template <class V>
  void Fields(V& v) {
    v.Field("containerRect", containerRect);
    v.Op("MoveContainerUp", &ScrollUIOnKeyboard::MoveContainerUp);
    v.Op("MoveContainerDown", &ScrollUIOnKeyboard::MoveContainerDown);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void MoveContainerUp();
  void MoveContainerDown();

 private:
  void MoveTo(float height);
  anim::Tween move_;
};

}  // namespace kivo
