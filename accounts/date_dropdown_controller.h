#pragma once
// The three date-of-birth lists of the profile editor: year (2010 down to 1910), month (in
// the selected language, from a month-name localiser) and day, each with an empty first
// option. The day list follows the chosen month and year, leap years included.
//
// The month table keeps the Arabic names as the shaping routine shows them, so a shaped
// option text compares equal to them.
//
// Layout: {"type": "DateDropdownController", "dayDropdown": "@...#Dropdown", "monthDropdown":
// ..., "yearDropdown": ..., "localizeDropdown": "@...#LocalizeDropdown"}.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Dropdown;
}
class LocalizeDropdown;

class DateDropdownController : public Component {
  KIVO_COMPONENT(DateDropdownController)
 public:
  static constexpr int kNewestYear = 2010;
  static constexpr int kOldestYear = 1910;

  struct Month {
    std::string_view english, french, arabic;
    int days;
  };
  static const std::array<Month, 12>& daysInMonth();

  Ref<ui::Dropdown> dayDropdown;
  Ref<ui::Dropdown> monthDropdown;
  Ref<ui::Dropdown> yearDropdown;
  Ref<LocalizeDropdown> localizeDropdown;
  std::vector<std::string> localizedMonthNamesList;

  template <class V>
  void Fields(V& v) {
    v.Field("dayDropdown", dayDropdown);
    v.Field("monthDropdown", monthDropdown);
    v.Field("yearDropdown", yearDropdown);
    v.Field("localizeDropdown", localizeDropdown);
  }
  void Start() override;
  void OnDestroy() override;

  // Attaches the rebuild of the day list to month and year changes and fills the three
  // lists; lists that held options are emptied first, so a second call adds nothing.
  void Initialize();
  void AttachChangeActions();
  void DetachChangeActions();
  // Rebuilds the day list for the chosen month and year.
  void UpdateDays();

  // 1 to 12 for a month name in English, French or Arabic (any case), else 0 (logged).
  static int MonthNameToNumber(std::string_view monthName);
  // English, French and Arabic names of month N; empty outside 1 to 12.
  static std::array<std::string, 3> NumberToMonthName(int n);
  // The month's name in the language with CODE: "AR" Arabic, "EN" English, else French.
  static std::string MonthNameIn(int n, std::string_view code);
  // Divisible by 4 and not by 100, or by 400; year 0 (no year chosen) counts as leap.
  static bool IsLeapYear(int year);
  // Days of month N (1 to 12) in YEAR; 0 outside.
  static int DaysOf(int month, int year);
  // "yyyy-MM-dd" from the texts the three lists show; empty when a part is not chosen (the
  // empty option). None when the parts name a day the month does not have (31 February).
  static std::optional<std::string> ComposeDate(std::string_view year, std::string_view month,
                                                std::string_view day);

 private:
  int monthListener_ = 0, yearListener_ = 0;
};

}  // namespace kivo
