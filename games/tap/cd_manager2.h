#pragma once
// The machine's rest after a paying execution (`CDmanager2`): an hour unless the layout sets
// initialCountdownTime, counted on the frame clock and shown as "mm:ss". While it counts the
// execution control cannot be pressed (the machine reads isCountingDown); its end, by itself or
// by the skip control, plays "SkipPress" on the execution animator.
//
// Layout: {"type": "CDmanager2", "countdownText": "@.../Rest#Label",
//          "execAnimator": "@.../Execute#Animator"}
#include <string>

#include "engine/anim/animator.h"
#include "engine/runtime/component.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace kivo {

class CDmanager2 : public Component {
  KIVO_COMPONENT(CDmanager2)
 public:
  Ref<ui::Label> countdownText;
  Ref<ui::Button> startButton;
  Ref<ui::Button> resetButton;
  Ref<anim::Animator> execAnimator;
  float initialCountdownTime = 3600;
  float countdownTime = 0;
  bool isCountingDown = false;

  template <class V>
  void Fields(V& v) {
    v.Field("countdownText", countdownText);
    v.Field("startButton", startButton);
    v.Field("resetButton", resetButton);
    v.Field("execAnimator", execAnimator);
    v.Field("initialCountdownTime", initialCountdownTime);
    v.Op("StartTimer", &CDmanager2::StartTimer);
    v.Op("ResetTimer", &CDmanager2::ResetTimer);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  void StartTimer();
  // Ends the rest at once (the skip control).
  void ResetTimer();
  void UpdateCountdownText();
  // One frame of DT seconds; public so that a test can drive it with a virtual clock.
  void Tick(float dt);
};

}  // namespace kivo
