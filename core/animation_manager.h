#pragma once
// The main screen's slide-in menu: the menu button slides it in over the whole screen, the
// close button slides it out and hides it.
//
// Layout: {"type": "AnimationManager", "burgerMenu": "@Canvas/Menu",
//          "burgerMenuAnimationTime": 0.3, "burgerButton": "@...#Button",
//          "closeButton": "@...#Button"}
// Menu entries may also bind "OpenBurgerMenu" and "CloseBurgerMenu".
#include "engine/anim/tween.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Button;
}

class AnimationManager : public Component {
  KIVO_COMPONENT(AnimationManager)
 public:
  static constexpr float kFarOut = -10000;
  static constexpr float kClosedX = -2000;

  Ref<Object> burgerMenu;
  // The screen's first canvas, found when the manager is enabled.
  Ref<Object> canvas;
  float burgerMenuAnimationTime = 0.3f;
  Ref<ui::Button> burgerButton;
  Ref<ui::Button> closeButton;

  template <class V>
  void Fields(V& v) {
    v.Field("burgerMenu", burgerMenu);
    v.Field("burgerMenuAnimationTime", burgerMenuAnimationTime);
    v.Field("burgerButton", burgerButton);
    v.Field("closeButton", closeButton);
    v.Op("OpenBurgerMenu", &AnimationManager::OpenBurgerMenu);
    v.Op("CloseBurgerMenu", &AnimationManager::CloseBurgerMenu);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void OnDestroy() override;

  void OpenBurgerMenu();
  void CloseBurgerMenu();

 private:
  void BindButtons();
  // -1: the menu comes from the left; +1 from the right, for right-to-left readers.
  static float Side();
  int sceneListener_ = 0;
  bool bound_ = false;
  anim::Tween closing_;
};

}  // namespace kivo
