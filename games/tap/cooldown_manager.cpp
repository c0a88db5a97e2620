/*
 * Turns an end date into a countdown on two labels. Start parses the layout's date and passes it
 * to StartTimer, which reads the clock once and starts Tick. From then on Tick lowers `timer` by
 * its own one-second waits, and UpdateTimer draws the value or hides the object.
 */
#include "games/tap/cooldown_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(CooldownManager)

std::pair<std::string, std::string> CooldownManager::Split(long long seconds) {
  if (seconds < 0) seconds = 0;
  char m[24], s[8];
  // Minutes do not wrap at the hour: 3725 seconds give "62" and "05".
  std::snprintf(m, sizeof m, "%02lld", seconds / 60);
  std::snprintf(s, sizeof s, "%02lld", seconds % 60);
  return {m, s};
}

void CooldownManager::Start() {
  // An end already set by StartTimer wins over the layout's date.
  if (endDate || waqt.empty()) return;
  std::optional<double> end = TimerProduct::ParseDate(waqt);
  if (!end) {
    log::Error("Failed to parse the received response as a DateTime.");
    object().SetActive(false);
    return;
  }
  StartTimer(*end);
}

void CooldownManager::StartTimer(double end) {
  endDate = end;
  currentDate = TimerProduct::Now();
  // Halves go to the even second, as the draw's countdown rounds.
  const double left = std::nearbyint(end - currentDate);
  totalSeconds = static_cast<int>(left);
  timer = static_cast<float>(left);
  // The earlier Tick has to stop first, or two loops would both take seconds off `timer`.
  StopAllTasks();
  StartTask(Tick());
}

void CooldownManager::UpdateTimer() {
  if (timer <= 0) {
    object().SetActive(false);
    return;
  }
  auto [minutes, seconds] = Split(static_cast<long long>(timer));
  if (minutesText) minutesText->SetText(minutes);
  if (secondsText) secondsText->SetText(seconds);
}

Task<> CooldownManager::Tick() {
  while (timer > 0) {
    UpdateTimer();
    co_await WaitSeconds{1};
    timer -= 1;
  }
  // The loop leaves at zero without drawing, so this last call is the one that hides the object.
  UpdateTimer();
}

}  // namespace kivo
