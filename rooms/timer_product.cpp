/*
 * Runs a countdown from a stored end date and writes it to four optional labels. StartTimer
 * measures the time left once from the clock and starts Tick, which then subtracts one per second
 * without reading the clock again. Start and OnEnable both lead back to StartTimer, and ticking_
 * tells them whether a countdown already runs.
 */
#include "rooms/timer_product.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/iso_date.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TimerProduct)

double TimerProduct::Now() {
  if (now) return now();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<double> TimerProduct::ParseDate(std::string_view text) {
  std::optional<IsoDate> date = ParseIsoDate(text);
  if (!date) return std::nullopt;
  return EpochSeconds(*date);
}

// 93784 seconds give "1", "02", "03", "04": one day is 86400, and the remainders modulo 24 and 60
// leave 2 hours, 3 minutes and 4 seconds. A date already past counts as zero.
TimerProduct::Parts TimerProduct::Split(long long seconds) {
  if (seconds < 0) seconds = 0;
  char buf[8];
  Parts p;
  p.days = std::to_string(seconds / 86400);
  std::snprintf(buf, sizeof buf, "%02lld", (seconds / 3600) % 24);
  p.hours = buf;
  std::snprintf(buf, sizeof buf, "%02lld", (seconds / 60) % 60);
  p.minutes = buf;
  std::snprintf(buf, sizeof buf, "%02lld", seconds % 60);
  p.seconds = buf;
  return p;
}

void TimerProduct::StartTimer(double end) {
  endDate = end;
  currentDate = Now();
  // Halves go to the even second, as the clock's own rounding does.
  double left = std::nearbyint(end - currentDate);
  totalSeconds = static_cast<int>(left);
  timer = static_cast<float>(left);
  // An earlier Tick has to end first, or two loops would both take seconds off timer.
  StopAllTasks();
  ticking_ = false;
  if (!object().activeInHierarchy()) return;  // starts when shown
  ticking_ = true;
  StartTask(Tick());
}

void TimerProduct::Start() {
  // The ticking_ test keeps Start from restarting a countdown already begun.
  if (endDate && (!dayText || dayText->text.empty()) && !ticking_) StartTimer(*endDate);
}

void TimerProduct::OnEnable() {
  // Shown again, or first shown after a start while hidden: afresh from the clock.
  if (endDate && (hasAlreadyStarted || !ticking_)) StartTimer(*endDate);
}

void TimerProduct::OnDisable() {
  hasAlreadyStarted = true;
  ticking_ = false;
}

void TimerProduct::Show() {
  Parts p = Split(static_cast<long long>(timer));
  if (dayText) dayText->SetText(p.days);
  if (hoursText) hoursText->SetText(p.hours);
  if (minutesText) minutesText->SetText(p.minutes);
  if (secondsText) secondsText->SetText(p.seconds);
}

Task<> TimerProduct::Tick() {
  while (timer > 0) {
    Show();
    co_await WaitSeconds{1};
    timer -= 1;
  }
  ticking_ = false;
}

}  // namespace kivo
