#include "games/tap/button_manager_tikko.h"

#include "core/game_data.h"
#include "core/game_session.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/tap/cd_manager2.h"
#include "games/tap/tk_animation_controller.h"
#include "games/tap/tk_audio_manager2.h"
#include "games/tap/tk_entries_manager.h"
#include "rooms/money_manager.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ButtonManagerTikko)

namespace {
// How long a payout vibrates.
constexpr int kPayPulseMs = 100;
RandomStream& DrawStream() {
  return GameRandom::Shared().Stream("tap multiplier");
}
RandomStream& TapStream() {
  return GameRandom::Shared().Stream("tap spree");
}
}  // namespace

std::string ButtonManagerTikko::DidLoadLayout() {
  if (std::string why = CheckDrawTable(numberProbabilities, numbers); !why.empty()) return why;
  if (!execution) return "the machine needs its execution control";
  if (!entriesManager) return "the machine needs its TKEntriesManager";
  if (!(spreeSeconds > 0)) return "spreeSeconds must be above 0";
  if (maxTapsPerSecond < 1) return "maxTapsPerSecond must be at least 1";
  return {};
}

void ButtonManagerTikko::Start() {
  currentButton = "default";
  limiter_ = TapLimiter(maxTapsPerSecond);
  if (auto room = GameSession::CurrentRoom()) {
    finish_ = TimerProduct::ParseDate(room->finishDate);
    if (GameData* data = GameData::instance)
      for (const auto& e : data->endlessGames)
        if (e && e->id == room->id) endless_ = true;
  }
  SetShown(Tap, false);
  if (tapSlider) {
    tapSlider->maxValue = spreeSeconds;
    tapSlider->object().SetActive(false);
  }
  if (closedNotice) closedNotice->SetActive(false);
}

bool ButtonManagerTikko::RoomClosed() const {
  return !endless_ && finish_ && TimerProduct::Now() >= *finish_;
}

bool ButtonManagerTikko::CanExecute() const {
  return !actionActive && !(rest && rest->isCountingDown) && !RoomClosed();
}

void ButtonManagerTikko::Update() {
  const bool closed = RoomClosed();
  if (closedNotice && closedNotice->activeSelf() != closed) closedNotice->SetActive(closed);
  const bool canExecute = CanExecute();
  if (execution) execution->SetInteractable(canExecute);
  const bool bonus = canExecute && currentButton == "default";
  for (Ref<ui::Button>* b : {&doubleDouble, &multiplier, &tapTap})
    if (*b) (*b)->SetInteractable(bonus);
  if (canStartTimer) {
    timer -= world().time().deltaTime;
    if (tapSlider) tapSlider->SetValueWithoutNotify(timer > 0 ? timer : 0);
  }
  if (coinsText) coinsText->SetText(std::to_string(MoneyManager::coins));
  // Skipping is offered exactly when executing is not, and never after the room closed.
  if (skipTime) skipTime->SetInteractable(!canExecute && !closed);
}

void ButtonManagerTikko::Lights(const char* trigger) {
  if (leftLightAnimator) leftLightAnimator->SetTrigger(trigger);
  if (rightLightAnimator) rightLightAnimator->SetTrigger(trigger);
}

void ButtonManagerTikko::SetShown(Ref<ui::Button>& control, bool shown) {
  if (control) control->object().SetActive(shown);
}

void ButtonManagerTikko::checkTapTap() {
  if (!CanExecute() || currentButton != "default") return;
  currentButton = "taptap";
  Lights("TapPressed");
}

void ButtonManagerTikko::checkMultiply() {
  if (!CanExecute() || currentButton != "default") return;
  currentButton = "multiply";
  Lights("MultiplyPressed");
  result = GenerateNumber();
  if (wheel) wheel->begin();
}

void ButtonManagerTikko::checkDoubleDouble() {
  if (!CanExecute() || currentButton != "default") return;
  currentButton = "doubledouble";
  Lights("DblPressed");
  if (execAnimator) execAnimator->SetTrigger("DblPress");
  if (entriesManager) entriesManager->ShowCurrent("X2");
}

int ButtonManagerTikko::GenerateNumber() {
  return kivo::GenerateNumber(numberProbabilities, numbers, DrawStream());
}

void ButtonManagerTikko::ExecProcess() {
  currentButton = "default";
}

void ButtonManagerTikko::Execute() {
  if (RoomClosed()) {
    log::Warning("The room has closed: the machine no longer draws entries.");
    return;
  }
  if (!CanExecute()) return;
  Lights("ExecPressed");
  if (execAnimator) execAnimator->SetTrigger("EnterPress");
  if (TKAudioManager2* audio = TKAudioManager2::instance) audio->PlaySFX("Execute");
  const std::string chosen = currentButton;
  if (chosen == "taptap") {
    currentButton = "default";
    SetShown(execution, false);
    SetShown(Tap, true);
    ActivateTapTap();
    return;
  }
  ExecProcess();
  if (chosen == "doubledouble") {
    entriesManager->RandomEntryDouble();
  } else if (chosen == "multiply") {
    entriesManager->RandomEntryMultiply(result);
  } else {
    entriesManager->RandomEntry();
  }
  // The player feels the payout, as in the other games.
  TKAudioManager2::Vibrate(kPayPulseMs, 255);
  if (rest) rest->StartTimer();
}

void ButtonManagerTikko::ActivateTapTap() {
  if (actionActive) return;
  actionActive = true;
  counter = 0;
  limiter_.Reset();
  if (execution) execution->SetInteractable(false);
  SetShown(Tap, true);
  if (tapSlider) {
    tapSlider->object().SetActive(true);
    tapSlider->SetValueWithoutNotify(spreeSeconds);
  }
  StartTask(DeactivateAfterDelay(spreeSeconds));
}

Task<> ButtonManagerTikko::DeactivateAfterDelay(float delay) {
  canStartTimer = true;
  timer = delay;
  co_await WaitSeconds{delay};
  Lights("ExecTapPressed");
  canStartTimer = false;
  if (tapSlider) tapSlider->object().SetActive(false);
  actionActive = false;
  SetShown(Tap, false);
  SetShown(execution, true);
  currentButton = "default";
  if (TKAudioManager2* audio = TKAudioManager2::instance) audio->StopTapTapSFX();
  log::Info("Execution activated");
  const int taps = counter;
  counter = 0;
  entriesManager->TapTapEntry(taps);
  TKAudioManager2::Vibrate(kPayPulseMs, 255);
  log::Info("Action deactivated.");
}

void ButtonManagerTikko::count() {
  if (TKAudioManager2* audio = TKAudioManager2::instance) audio->PlayTapTapSFX();
  if (!actionActive || currentButton != "default") return;
  if (!limiter_.Take(world().time().time)) return;
  if (taptapanimator) taptapanimator->SetTrigger("tapp");
  Lights("TapPressed");
  counter += TapStream().Range(1, 20);
  entriesManager->ShowCurrent(std::to_string(counter));
}

void ButtonManagerTikko::TimeSkipper() {
  Lights("SkipPressed");
  if (execAnimator) execAnimator->SetTrigger("SkipPress");
  currentButton = "default";
  if (rest && rest->isCountingDown) rest->ResetTimer();
}

}  // namespace kivo
