#pragma once
// A minutes-and-seconds countdown to a date (`CooldownManager`): it ticks once a second and
// takes itself off the screen when the date is reached. The date comes from the layout
// (`waqt`) or from StartTimer; one that does not read hides the countdown.
//
// Layout: {"type": "CooldownManager", "minutesText": "@./Minutes#Label",
//          "secondsText": "@./Seconds#Label", "waqt": "2030-01-31T12:00:00Z"}
#include <optional>
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "engine/ui/label.h"

namespace kivo {

class CooldownManager : public Component {
  KIVO_COMPONENT(CooldownManager)
 public:
  int totalSeconds = 0;
  float timer = 0;  // seconds left
  Ref<ui::Label> minutesText;
  Ref<ui::Label> secondsText;
  std::string waqt;
  std::optional<double> endDate;  // seconds since 1970 (UTC)
  double currentDate = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("minutesText", minutesText);
    v.Field("secondsText", secondsText);
    v.Field("waqt", waqt);
  }
  void Start() override;

  // Counts down from now to END (seconds since 1970, UTC).
  void StartTimer(double end);
  // Shows the time left, or takes the countdown off the screen once it is over.
  void UpdateTimer();
  // Whole minutes (however many) and seconds, each with at least two digits.
  static std::pair<std::string, std::string> Split(long long seconds);

 private:
  Task<> Tick();
};

}  // namespace kivo
