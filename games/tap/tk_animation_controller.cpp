/*
 * Runs the multiplier wheel as one timed task. begin shows the wheel and starts Starti, which
 * waits out the spin, freezes the animation on the drawn result, holds it and then calls hide. The
 * result comes from the button manager, and MultiplierStopTime maps it to a point in the
 * animation.
 */
#include "games/tap/tk_animation_controller.h"

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "games/tap/button_manager_tikko.h"
#include "games/tap/entry_draw.h"
#include "games/tap/tk_entries_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKAnimationController)

std::string TKAnimationController::DidLoadLayout() {
  // The negated comparisons also refuse NaN.
  if (!(spinSeconds >= 0) || !(holdSeconds >= 0))
    return "spinSeconds and holdSeconds must not be negative";
  return {};
}

void TKAnimationController::begin() {
  if (panel) panel->SetActive(true);
  if (animator) {
    animator->object().SetActive(true);
    // The last freeze may have left the speed at 0, and the wheel would then stand still.
    animator->speed = 1;
    animator->Play("MultiplyAnim", 0);
  }
  // An earlier run still waiting would otherwise hide the wheel in the middle of this spin.
  StopTask(running_);
  running_ = StartTask(Starti());
}

Task<> TKAnimationController::Starti() {
  co_await WaitSeconds{spinSeconds};
  // Read after the spin, so a result set while the wheel turns still counts. Without a button
  // manager the 0 has no stop frame, and the wheel turns on until hide.
  randomMultiplierCount = btn ? btn->result : 0;
  log::Info("Multiplier drawn: " + std::to_string(randomMultiplierCount));
  StopAnimAtSpecificFrame();
  co_await WaitSeconds{holdSeconds};
  hide();
}

bool TKAnimationController::StopAnimAtSpecificFrame() {
  auto stop = MultiplierStopTime(randomMultiplierCount);
  if (!stop) {
    log::Error("Invalid random multiplier count");
    return false;
  }
  normalizedTime = *stop;
  frameToStopAt = normalizedTime * 140;
  if (animator) {
    animator->Play("MultiplyAnim", normalizedTime);
    animator->speed = 0;
  }
  return true;
}

void TKAnimationController::hide() {
  if (animator) {
    animator->speed = 1;
    animator->object().SetActive(false);
  }
  if (panel) panel->SetActive(false);
  if (entriesManager && btn) entriesManager->ShowCurrent("X" + std::to_string(btn->result));
}

}  // namespace kivo
