#pragma once
// The multiplier wheel (`TKAnimationController`): shown when the multiply bonus is chosen, it
// spins for two seconds, freezes on the frame of the drawn multiplier, and a second later hides
// and leaves "X" + the multiplier on the current-result label.
//
// Layout: {"type": "TKAnimationController", "animator": "@.../Wheel#Animator",
//          "panel": "@.../WheelPanel", "btn": "@Machine#ButtonManagerTikko",
//          "entriesManager": "@Machine#TKEntriesManager"}
#include <string>

#include "engine/anim/animator.h"
#include "engine/runtime/component.h"
#include "engine/runtime/task.h"

namespace kivo {

class ButtonManagerTikko;
class TKEntriesManager;

class TKAnimationController : public Component {
  KIVO_COMPONENT(TKAnimationController)
 public:
  Ref<anim::Animator> animator;
  Ref<Object> panel;
  Ref<ButtonManagerTikko> btn;
  Ref<TKEntriesManager> entriesManager;
  int randomMultiplierCount = 0;
  float frameToStopAt = 0;
  float normalizedTime = 0;
  float spinSeconds = 2;
  float holdSeconds = 1;

  template <class V>
  void Fields(V& v) {
    v.Field("animator", animator);
    v.Field("panel", panel);
    v.Field("btn", btn);
    v.Field("entriesManager", entriesManager);
    v.Field("spinSeconds", spinSeconds);
    v.Field("holdSeconds", holdSeconds);
    v.Op("begin", &TKAnimationController::begin);
    v.Op("hide", &TKAnimationController::hide);
  }
  std::string DidLoadLayout() override;

  void begin();
  // Freezes the wheel on randomMultiplierCount's frame; any value outside 2 to 7 freezes
  // nothing. True when it froze.
  bool StopAnimAtSpecificFrame();
  void hide();

 private:
  Task<> Starti();
  TaskHandle running_;
};

}  // namespace kivo
