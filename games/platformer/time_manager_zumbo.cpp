/*
 * Pauses the world by setting its time scale to 0 and resumes it through a three-second countdown
 * task. The paused flag is cleared when the countdown begins, while time is still stopped, so
 * countdown_ marks that in-between state.
 */
#include "games/platformer/time_manager_zumbo.h"

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(TimeManagerZumbo)

std::string TimeManagerZumbo::DidLoadLayout() {
  if (!countdownText || !textObject) return "TimeManagerZumbo needs countdownText and textObject";
  return {};
}

void TimeManagerZumbo::Start() {
  if (textObject) textObject->SetActive(false);
}

// Leaving a paused run (back to the lobby) must not leave the next scene stopped.
void TimeManagerZumbo::OnDestroy() {
  if (paused || countdown_) world().time().timeScale = 1;
}

void TimeManagerZumbo::PauseTime(bool state) {
  if (state) {
    if (countdown_) {
      // A countdown left running would set the time scale back to 1 in the middle of the new
      // pause.
      StopTask(countdown_);
      countdown_ = {};
      if (textObject) textObject->SetActive(false);
    }
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("pause");
    world().time().timeScale = 0;
    paused = true;
    return;
  }
  // Resuming when not paused does nothing, so a repeated call does not restart the countdown.
  if (!paused) return;
  paused = false;
  if (countdown_) StopTask(countdown_);
  countdown_ = StartTask(Countdown());
}

Task<> TimeManagerZumbo::Countdown() {
  if (textObject) textObject->SetActive(true);
  for (const char* n : {"3", "2", "1"}) {
    if (countdownText) countdownText->SetText(n);
    // Real seconds, because scaled time stands still at a time scale of 0.
    co_await WaitRealSeconds{1};
  }
  countdown_ = {};
  if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("return to game");
  if (textObject) textObject->SetActive(false);
  world().time().timeScale = 1;
}

}  // namespace kivo::zumbo
