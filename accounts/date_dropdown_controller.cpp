/*
 * Fills three linked lists for a date and keeps the day list in step with the other two. Start
 * refills the lists and attaches one callback to the month and year lists; a change there runs
 * UpdateDays, which reads both shown texts back into numbers and rebuilds the days. The month
 * travels as its displayed name, so lookups go through one table that holds three languages side
 * by side.
 */
#include "accounts/date_dropdown_controller.h"

#include <charconv>

#include "accounts/fix_arabic_text.h"
#include "accounts/input_field_validation.h"
#include "accounts/language_manager.h"
#include "accounts/localize_dropdown.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/dropdown.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(DateDropdownController)

namespace {

// The whole text must be a decimal number: "07" gives 7, while "", " 7" and "7th" give none,
// because from_chars skips no space and must stop exactly at the end.
std::optional<int> Number(std::string_view text) {
  int n = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string ChosenText(const Ref<ui::Dropdown>& list) {
  if (!list) return {};
  int i = list->value();
  if (i < 0 || i >= static_cast<int>(list->options.size())) return {};
  return list->options[static_cast<size_t>(i)].text;
}

}  // namespace

// Entry 0 is January, so month N sits at N - 1. February holds 28 here; DaysOf adds the leap day.
const std::array<DateDropdownController::Month, 12>& DateDropdownController::daysInMonth() {
  static const std::array<Month, 12> table{{
      {"January", "Janvier", "ﻲﻔﻧﺎﺟ", 31},
      {"February", "Février", "يﺮﻔﻴﻓ", 28},
      {"March", "Mars", "سرﺎﻣ", 31},
      {"April", "Avril", "ﻞﻳﺮﻓآ", 30},
      {"May", "Mai", "يﺎﻣ", 31},
      {"June", "Juin", "ناﻮﺟ", 30},
      {"July", "Juillet", "ﺔﻠﻳﻮﺟ", 31},
      {"August", "Août", "توأ", 31},
      {"September", "Septembre", "ﺮﺒﻤﺘﺒﺳ", 30},
      {"October", "Octobre", "ﺮﺑﻮﺘﻛأ", 31},
      {"November", "Novembre", "ﺮﺒﻤﻓﻮﻧ", 30},
      {"December", "Décembre", "ﺮﺒﻤﺴﻳد", 31},
  }};
  return table;
}

// Tries the three names of each month and returns the index plus one: "mars" matches at index 2
// and gives 3. An empty name would be logged as an error, so both callers test for it first.
int DateDropdownController::MonthNameToNumber(std::string_view monthName) {
  // Only ASCII letters change case: the accented and Arabic names compare as they are.
  const std::string name = InputFieldValidation::Lower(monthName);
  const auto& table = daysInMonth();
  for (size_t i = 0; i < table.size(); ++i)
    for (std::string_view n : {table[i].english, table[i].french, table[i].arabic})
      if (InputFieldValidation::Lower(n) == name) return static_cast<int>(i) + 1;
  log::Error("Invalid month name: " + std::string(monthName));
  return 0;
}

std::array<std::string, 3> DateDropdownController::NumberToMonthName(int n) {
  if (n < 1 || n > 12) return {};
  const Month& m = daysInMonth()[static_cast<size_t>(n - 1)];
  return {std::string(m.english), std::string(m.french), std::string(m.arabic)};
}

std::string DateDropdownController::MonthNameIn(int n, std::string_view code) {
  std::array<std::string, 3> names = NumberToMonthName(n);
  if (code == "AR") return names[2];
  if (code == "EN") return names[0];
  return names[1];
}

bool DateDropdownController::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// DaysOf(2, 2008) is 29 and DaysOf(2, 1900) is 28, as 1900 divides by 100 but not by 400.
int DateDropdownController::DaysOf(int month, int year) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return daysInMonth()[static_cast<size_t>(month - 1)].days;
}

// An empty string means a part is missing or unreadable; none means all parts were read but the
// day does not exist. "2008", "February", "29" gives "2008-02-29"; with "2007" the limit is 28 and
// the result is none.
std::optional<std::string> DateDropdownController::ComposeDate(std::string_view year,
                                                               std::string_view month,
                                                               std::string_view day) {
  std::optional<int> y = Number(year), d = Number(day);
  int m = month.empty() ? 0 : MonthNameToNumber(month);
  if (!y || !d || m == 0) {
    log::Warning("changing date of birth to empty");
    return std::string();
  }
  if (*d < 1 || *d > DaysOf(m, *y)) return std::nullopt;
  return std::string(year) + "-" + TwoDigits(m) + "-" + TwoDigits(*d);
}

void DateDropdownController::Start() {
  Initialize();
}

void DateDropdownController::OnDestroy() {
  DetachChangeActions();
}

// Detaching first keeps one listener per list when Initialize runs again; otherwise a change would
// rebuild the days twice.
void DateDropdownController::AttachChangeActions() {
  DetachChangeActions();
  // The callback tests this Ref, so a change reported after the component is gone does nothing.
  Ref<DateDropdownController> self(this);
  auto rebuild = [self](int) {
    if (self) self->UpdateDays();
  };
  if (monthDropdown) monthListener_ = monthDropdown->onValueChanged.AddListener(rebuild);
  if (yearDropdown) yearListener_ = yearDropdown->onValueChanged.AddListener(rebuild);
}

void DateDropdownController::DetachChangeActions() {
  if (monthDropdown && monthListener_) monthDropdown->onValueChanged.RemoveListener(monthListener_);
  if (yearDropdown && yearListener_) yearDropdown->onValueChanged.RemoveListener(yearListener_);
  monthListener_ = yearListener_ = 0;
}

void DateDropdownController::Initialize() {
  AttachChangeActions();
  if (dayDropdown) {
    dayDropdown->ClearOptions();
    dayDropdown->AddOptions(std::vector<std::string>{""});
  }
  if (monthDropdown) {
    std::vector<std::string> months{""};
    if (localizeDropdown) {
      localizedMonthNamesList = localizeDropdown->GetLocalizedMonthNames();
      for (const std::string& name : localizedMonthNamesList)
        months.push_back(FixArabicText::ConvertTextToArabic(name));
    } else {
      log::Error("LocalizeDropdown component not assigned!");
    }
    monthDropdown->ClearOptions();
    monthDropdown->AddOptions(months);
  }
  if (yearDropdown) {
    std::vector<std::string> years{""};
    // Option 1 is 2010 and option 101 is 1910, after the empty option 0.
    for (int y = kNewestYear; y >= kOldestYear; --y) years.push_back(std::to_string(y));
    yearDropdown->ClearOptions();
    yearDropdown->AddOptions(years);
  }
}

void DateDropdownController::UpdateDays() {
  if (!dayDropdown || !monthDropdown || !yearDropdown) {
    log::Warning("One or more dropdowns are not properly initialized.");
    return;
  }
  int index = monthDropdown->value();
  if (index < 0 || index >= static_cast<int>(monthDropdown->options.size())) {
    log::Warning("Invalid month selection.");
    return;
  }
  const std::string chosen = ChosenText(monthDropdown);
  log::Info("Selected Month: " + chosen);
  // With no year chosen this is 0, a leap year, so February offers 29 days until a year such as
  // 2007 cuts it to 28.
  const int year = Number(ChosenText(yearDropdown)).value_or(0);
  const int month = chosen.empty() ? 0 : MonthNameToNumber(chosen);
  // The index equals the day number because option 0 is empty; it is read before the list is
  // emptied. With day 31 chosen, a change to April gives 31 entries, 31 < 31 fails and the choice
  // falls back to the empty option; day 30 stays.
  const int keep = dayDropdown->value();
  std::vector<std::string> days{""};
  if (month == 0) {
    log::Warning("Invalid or empty month selected: " + chosen);
  } else {
    for (int d = 1; d <= DaysOf(month, year); ++d) days.push_back(TwoDigits(d));
  }
  dayDropdown->ClearOptions();
  dayDropdown->AddOptions(days);
  // A chosen day that the new month still has stays chosen.
  dayDropdown->SetValueWithoutNotify(keep < static_cast<int>(days.size()) ? keep : 0);
  dayDropdown->RefreshShownValue();
}

}  // namespace kivo
