#pragma once
// Dates as the backend and the profile write them, read in one place:
//
//   2030-01-31                      year first, "-" or "/", month and day in one or two digits
//   01/31/2030                      month first
//   2030-01-31T12:00:00.500Z        then "T" or " " and a time of day: hours in one or two
//   2030-01-31 8:05 PM              digits, minutes and seconds in two, a fraction, AM/PM,
//   2030-01-31T14:00:00+02:00       and a zone: "Z", "+hh:mm" or "+hhmm" (or none)
//
// The day must exist in its month (no 31 April, 29 February in leap years only).
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

struct IsoDate {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0;
  double second = 0;  // with its fraction
  // The zone's offset from UTC in seconds; none when the text names no zone (local time).
  std::optional<int> offsetSeconds;

  bool operator==(const IsoDate&) const = default;
};

// TEXT as a whole, or none when it does not read as a date.
std::optional<IsoDate> ParseIsoDate(std::string_view text);

// Seconds since 1970 (UTC); a date without a zone is the device's local time.
double EpochSeconds(const IsoDate& date);

// "yyyy-MM-dd".
std::string CalendarText(const IsoDate& date);

}  // namespace kivo
