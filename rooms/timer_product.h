#pragma once
// A countdown to a date, shown as days, hours, minutes and seconds and ticking once a second.
// Hidden, it stops; shown again, it starts afresh from the clock.
//
// Layout: {"type": "TimerProduct", "dayText": "@./Days#Label", "hoursText": "@./Hours#Label",
//          "minutesText": "@./Minutes#Label", "secondsText": "@./Seconds#Label"}
#include <functional>
#include <optional>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/ui/label.h"

namespace kivo {

class TimerProduct : public Component {
  KIVO_COMPONENT(TimerProduct)
 public:
  int totalSeconds = 0;
  float timer = 0;  // seconds left
  bool hasAlreadyStarted = false;
  std::optional<double> endDate;  // seconds since 1970 (UTC)
  double currentDate = 0;         // when the countdown last started
  Ref<ui::Label> secondsText;
  Ref<ui::Label> minutesText;
  Ref<ui::Label> hoursText;
  Ref<ui::Label> dayText;

  template <class V>
  void Fields(V& v) {
    v.Field("secondsText", secondsText);
    v.Field("minutesText", minutesText);
    v.Field("hoursText", hoursText);
    v.Field("dayText", dayText);
  }
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // Counts down from now to END (seconds since 1970, UTC).
  void StartTimer(double end);

  // The device's clock in seconds since 1970; tests replace it.
  static inline std::function<double()> now;
  static double Now();
  // A date and time in seconds since 1970 ("2025-01-31T12:00:00Z", offsets and fractions
  // allowed; without a zone it is the device's local time; the forms of core/iso_date.h), or
  // none when it does not read as one.
  static std::optional<double> ParseDate(std::string_view text);
  // Whole seconds split into the four texts: days plain, the others in two digits.
  struct Parts {
    std::string days, hours, minutes, seconds;
  };
  static Parts Split(long long seconds);

 private:
  Task<> Tick();
  void Show();
  bool ticking_ = false;
};

}  // namespace kivo
