#include "rooms/timer_product.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TimerProduct)

double TimerProduct::Now() {
  if (now) return now();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<double> TimerProduct::ParseDate(std::string_view text) {
  std::string s(text);
  int y, mo, d, h = 0, mi = 0, n = 0;
  double sec = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n) != 3 || n != 10) return std::nullopt;
  size_t i = 10;
  if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
    int m = 0;
    if (std::sscanf(s.c_str() + i + 1, "%2d:%2d%n", &h, &mi, &m) != 2) return std::nullopt;
    i += 1 + m;
    if (i < s.size() && s[i] == ':') {
      char* end = nullptr;
      sec = std::strtod(s.c_str() + i + 1, &end);
      if (end == s.c_str() + i + 1) return std::nullopt;
      i = end - s.c_str();
    }
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec >= 61) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  std::string zone = s.substr(i);
  double offset = 0;
  bool utc = true;
  if (zone.empty()) {
    utc = false;
  } else if (zone != "Z" && zone != "z") {
    int zh = 0, zm = 0;
    char sign = zone[0];
    if ((sign != '+' && sign != '-') ||
        (std::sscanf(zone.c_str() + 1, "%2d:%2d", &zh, &zm) != 2 &&
         std::sscanf(zone.c_str() + 1, "%2d%2d", &zh, &zm) != 2))
      return std::nullopt;
    offset = (zh * 3600.0 + zm * 60.0) * (sign == '+' ? 1 : -1);
  }
  double base;
  if (utc) {
    base = static_cast<double>(timegm(&tm));
  } else {
    tm.tm_isdst = -1;
    base = static_cast<double>(std::mktime(&tm));
  }
  return base + sec - offset;
}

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
  StopAllTasks();
  ticking_ = false;
  if (!object().activeInHierarchy()) return;  // starts when shown
  ticking_ = true;
  StartTask(Tick());
}

void TimerProduct::Start() {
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
