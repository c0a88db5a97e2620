#pragma once
// The tap machine (`ButtonManagerTikko`): the execution control, one optional bonus per
// execution (double, a weighted multiplier, or a five-second tap spree), the skip control and the
// rest after a paying execution.
//
// Per frame: the bonus controls can be pressed only while the execution control can and no bonus
// is chosen; the skip control exactly when the execution control cannot; the execution control
// while no spree runs, no rest counts and the room is open. At the room's finish date the machine
// stops and shows its closed notice: the backend would ignore any later entry.
//
// A plain, doubled or multiplied execution pays at once and starts the rest; a spree pays its
// counted taps (at most maxTapsPerSecond counted a second) plus a fresh base when it ends, and
// returns the machine to idle without a rest.
//
// Layout: {"type": "ButtonManagerTikko", "execution": "@...#Button", "skipTime": "@...#Button",
//          "doubleDouble": ..., "multiplier": ..., "tapTap": ..., "Tap": "@...#Button",
//          "tapSlider": "@...#Slider", "entriesManager": "@...#TKEntriesManager",
//          "rest": "@...#CDmanager2", "wheel": "@...#TKAnimationController", ...}
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "games/tap/entry_draw.h"

namespace kivo {

class CDmanager2;
class TKAnimationController;
class TKEntriesManager;

class ButtonManagerTikko : public Component {
  KIVO_COMPONENT(ButtonManagerTikko)
 public:
  Ref<ui::Button> execution;
  Ref<ui::Button> skipTime;
  Ref<ui::Button> doubleDouble;
  Ref<ui::Button> multiplier;
  Ref<ui::Button> tapTap;
  Ref<ui::Button> Tap;
  Ref<anim::Animator> leftLightAnimator;
  Ref<anim::Animator> rightLightAnimator;
  Ref<anim::Animator> execAnimator;
  Ref<anim::Animator> taptapanimator;
  Ref<ui::Slider> tapSlider;
  Ref<ui::Label> coinsText;
  Ref<TKEntriesManager> entriesManager;
  Ref<CDmanager2> rest;
  Ref<TKAnimationController> wheel;
  // Shown once the room has closed.
  Ref<Object> closedNotice;
  float timer = 0;
  int result = 0;
  std::string currentButton = "default";
  bool actionActive = false;
  int counter = 0;
  std::vector<int> numberProbabilities{40, 35, 15, 10, 5, 2};
  std::vector<int> numbers{2, 3, 4, 5, 6, 7};
  bool canStartTimer = false;
  float spreeSeconds = 5;
  int maxTapsPerSecond = 15;

  template <class V>
  void Fields(V& v) {
    v.Field("execution", execution);
    v.Field("skipTime", skipTime);
    v.Field("doubleDouble", doubleDouble);
    v.Field("multiplier", multiplier);
    v.Field("tapTap", tapTap);
    v.Field("Tap", Tap);
    v.Field("leftLightAnimator", leftLightAnimator);
    v.Field("rightLightAnimator", rightLightAnimator);
    v.Field("execAnimator", execAnimator);
    v.Field("taptapanimator", taptapanimator);
    v.Field("tapSlider", tapSlider);
    v.Field("coinsText", coinsText);
    v.Field("entriesManager", entriesManager);
    v.Field("rest", rest);
    v.Field("wheel", wheel);
    v.Field("closedNotice", closedNotice);
    v.Field("numberProbabilities", numberProbabilities);
    v.Field("numbers", numbers);
    v.Field("spreeSeconds", spreeSeconds);
    v.Field("maxTapsPerSecond", maxTapsPerSecond);
    v.Op("Execute", &ButtonManagerTikko::Execute);
    v.Op("TimeSkipper", &ButtonManagerTikko::TimeSkipper);
    v.Op("count", &ButtonManagerTikko::count);
    v.Op("checkTapTap", &ButtonManagerTikko::checkTapTap);
    v.Op("checkMultiply", &ButtonManagerTikko::checkMultiply);
    v.Op("checkDoubleDouble", &ButtonManagerTikko::checkDoubleDouble);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  void Execute();
  void TimeSkipper();
  void count();
  void checkTapTap();
  void checkMultiply();
  void checkDoubleDouble();
  int GenerateNumber();
  void ExecProcess();
  void ActivateTapTap();

  // Whether the execution control may be pressed now.
  bool CanExecute() const;
  // The room's finish date has passed (endless rooms never close).
  bool RoomClosed() const;

 private:
  Task<> DeactivateAfterDelay(float delay);
  void Lights(const char* trigger);
  void SetShown(Ref<ui::Button>& control, bool shown);
  bool endless_ = false;
  std::optional<double> finish_;
  TapLimiter limiter_{15};
};

}  // namespace kivo
