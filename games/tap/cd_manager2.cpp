#include "games/tap/cd_manager2.h"

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/tap/entry_draw.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(CDmanager2)

std::string CDmanager2::DidLoadLayout() {
  if (!(initialCountdownTime >= 0)) return "initialCountdownTime must not be negative";
  return {};
}

void CDmanager2::Start() {
  UpdateCountdownText();
}

void CDmanager2::Update() {
  Tick(world().time().deltaTime);
}

void CDmanager2::StartTimer() {
  countdownTime = initialCountdownTime;
  isCountingDown = true;
  if (startButton) startButton->SetInteractable(false);
  UpdateCountdownText();
}

void CDmanager2::ResetTimer() {
  countdownTime = 0;
  isCountingDown = false;
  if (startButton) startButton->SetInteractable(true);
  UpdateCountdownText();
}

void CDmanager2::Tick(float dt) {
  if (!isCountingDown) return;
  countdownTime -= dt;
  if (countdownTime <= 0) {
    countdownTime = 0;
    isCountingDown = false;
    if (startButton) startButton->SetInteractable(true);
    if (execAnimator) execAnimator->SetTrigger("SkipPress");
  }
  UpdateCountdownText();
}

void CDmanager2::UpdateCountdownText() {
  if (countdownText) countdownText->SetText(RestText(countdownTime));
}

}  // namespace kivo
