/*
 * Checks the date reader in three stages: text to fields, fields to seconds since 1970, and fields
 * to a calendar day. ParseIsoDate returns an empty optional for text it refuses, and the later
 * tests dereference its result directly because their texts are valid. An absent offset means
 * local time, so one test changes the process's time zone and must restore it before it ends.
 */
#include "core/iso_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace kivo::test {

namespace {

// Leaving out the offset means that the text names no zone, which differs from an offset of 0 for
// a text ending in Z.
IsoDate At(int y, int mo, int d, int h = 0, int mi = 0, double s = 0,
           std::optional<int> offset = std::nullopt) {
  return {.year = y,
          .month = mo,
          .day = d,
          .hour = h,
          .minute = mi,
          .second = s,
          .offsetSeconds = offset};
}

}  // namespace

TEST(IsoDate, ReadsTheFormsOfTheBackendAndTheProfile) {
  // Offsets are in seconds, positive to the east: +0230 is 2 * 3600 + 30 * 60 = 9000. On the
  // 12-hour clock 12:05 AM is hour 0 and 12:05 PM stays hour 12.
  const std::pair<const char*, IsoDate> cases[] = {
      {"2030-01-31", At(2030, 1, 31)},
      {"2030/1/5", At(2030, 1, 5)},
      {"01/31/2030", At(2030, 1, 31)},
      {"2030-01-31T12:00:00Z", At(2030, 1, 31, 12, 0, 0, 0)},
      {"2030-01-31T12:00:07.5z", At(2030, 1, 31, 12, 0, 7.5, 0)},
      {"2030-1-31 8:05:00", At(2030, 1, 31, 8, 5)},
      {"2030-01-31T14:30+0230", At(2030, 1, 31, 14, 30, 0, 9000)},
      {"2030-01-31T14:30:00-05:00", At(2030, 1, 31, 14, 30, 0, -18000)},
      {"2000-02-29T23:59:60.25+01:00", At(2000, 2, 29, 23, 59, 60.25, 3600)},
      {"01/31/2030 8:05 PM", At(2030, 1, 31, 20, 5)},
      {"01/31/2030 12:05 AM", At(2030, 1, 31, 0, 5)},
      {"01/31/2030 12:05 PM", At(2030, 1, 31, 12, 5)},
  };
  for (const auto& [text, want] : cases) {
    std::optional<IsoDate> got = ParseIsoDate(text);
    ASSERT_TRUE(got) << text;
    EXPECT_EQ(got->year, want.year) << text;
    EXPECT_EQ(got->month, want.month) << text;
    EXPECT_EQ(got->day, want.day) << text;
    EXPECT_EQ(got->hour, want.hour) << text;
    EXPECT_EQ(got->minute, want.minute) << text;
    EXPECT_DOUBLE_EQ(got->second, want.second) << text;
    // Compares the optionals as a whole, so a missing zone does not pass for an offset of 0.
    EXPECT_EQ(got->offsetSeconds, want.offsetSeconds) << text;
  }
}

// The refusals cover days missing from the calendar (2030 is no leap year), mixed separators,
// unfinished or out-of-range times, and trailing characters, even a single space.
TEST(IsoDate, RefusesTextsThatAreNoDate) {
  for (const char* text : {"",
                           "soon",
                           "2030",
                           "2030-02-29",
                           "2030-04-31",
                           "2030-13-01",
                           "2030-00-10",
                           "2030-01/31",
                           "31/01/2030",
                           "2030-01-31X",
                           "2030-01-31T",
                           "2030-01-31T25:00",
                           "2030-01-31T12:60",
                           "2030-01-31T12:5",
                           "2030-01-31T12:00:00.",
                           "2030-01-31T12:00:00+15:00",
                           "2030-01-31T12:00:00+02",
                           "2030-01-31T13:00 PM",
                           "2030-01-31T12:00 XM",
                           "2030-01-31T12:00Z "})
    EXPECT_FALSE(ParseIsoDate(text)) << text;
}

// The offset is subtracted: 02:00 at +02:00 and 19:00 the day before at -05:00 are both midnight
// UTC. Times before 1970 are negative.
TEST(IsoDate, CountsSecondsSince1970) {
  const std::pair<const char*, double> cases[] = {
      {"2030-01-01T00:00:00Z", 1893456000},
      {"2030-01-01T02:00:00+02:00", 1893456000},
      {"2029-12-31T19:00:00-0500", 1893456000},
      {"2030-01-01T00:00:00.500Z", 1893456000.5},
      {"1969-12-31T23:59:59Z", -1},
      {"2000-02-29T00:00:00Z", 951782400},
  };
  for (const auto& [text, seconds] : cases)
    EXPECT_DOUBLE_EQ(EpochSeconds(*ParseIsoDate(text)), seconds) << text;

  // Without a zone the date is the device's local time.
  const char* saved = std::getenv("TZ");
  // Copied because the pointer from getenv may not survive the setenv below.
  const std::string before = saved ? saved : "";
  // POSIX zone strings count westward, so KIV-02 is two hours ahead of UTC and 02:00 local is
  // midnight UTC.
  setenv("TZ", "KIV-02", 1);
  tzset();
  EXPECT_DOUBLE_EQ(EpochSeconds(*ParseIsoDate("2030-01-01T02:00:00")), 1893456000);
  // A bare date is local midnight, 22:00 UTC of the day before, hence 7200 seconds less.
  EXPECT_DOUBLE_EQ(EpochSeconds(*ParseIsoDate("2030-01-01")), 1893456000 - 7200);
  // An unset variable is removed again, not set to empty text.
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The time of day is dropped, and month, day and year are padded with zeros to 2, 2 and 4 digits.
TEST(IsoDate, WritesTheCalendarDay) {
  EXPECT_EQ(CalendarText(*ParseIsoDate("1999-3-7 8:05 PM")), "1999-03-07");
  EXPECT_EQ(CalendarText(*ParseIsoDate("03/07/0999")), "0999-03-07");
}

}  // namespace kivo::test
