/*
 * Turns a date text into an IsoDate, and an IsoDate into epoch seconds or a calendar string.
 * ParseIsoDate reads the day, checks it against the calendar, then passes what follows the
 * separator to ReadTime, which accepts it only if it can account for the text to its end. The
 * small readers share one cursor, pos, and move it past whatever they accept. EpochSeconds and
 * CalendarText check no ranges themselves.
 */
#include "core/iso_date.h"

#include <cstdio>
#include <ctime>

namespace kivo {

namespace {

// Reads MINCOUNT to MAXCOUNT digits at POS.
bool Digits(std::string_view s, size_t& pos, size_t minCount, size_t maxCount, int& out) {
  // A failed read still leaves pos after the digits it took and out changed, so a caller must give
  // up or reset pos. Extra digits are not an error here: with maxCount 2, "123" gives 12 and the 3
  // is left for the next reader.
  const size_t start = pos;
  out = 0;
  while (pos < s.size() && pos - start < maxCount && s[pos] >= '0' && s[pos] <= '9')
    out = out * 10 + (s[pos++] - '0');
  return pos - start >= minCount;
}

bool Take(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

bool ValidDay(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays; a year written "0000" is refused here too.
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 has one.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool ReadDay(std::string_view s, size_t& pos, IsoDate& date) {
  // Year first, one separator throughout: 2000-01-31, 2000/1/31.
  if (Digits(s, pos, 4, 4, date.year) && pos < s.size() && (s[pos] == '-' || s[pos] == '/')) {
    // The first separator fixes the second: "2000-01/31" fails here, and the month-first attempt
    // then fails as well, finding "0" after "20" instead of "/".
    const char sep = s[pos++];
    if (Digits(s, pos, 1, 2, date.month) && Take(s, pos, sep) && Digits(s, pos, 1, 2, date.day))
      return true;
  }
  // Month first: 01/31/2000.
  pos = 0;
  return Digits(s, pos, 1, 2, date.month) && Take(s, pos, '/') && Digits(s, pos, 1, 2, date.day) &&
         Take(s, pos, '/') && Digits(s, pos, 4, 4, date.year);
}

// A time of day and what follows it, to the end of the text.
bool ReadTime(std::string_view s, size_t pos, IsoDate& date) {
  int h = 0, mi = 0, sec = 0;
  if (!Digits(s, pos, 1, 2, h) || !Take(s, pos, ':') || !Digits(s, pos, 2, 2, mi)) return false;
  double fraction = 0;
  if (Take(s, pos, ':')) {
    if (!Digits(s, pos, 2, 2, sec)) return false;
    if (Take(s, pos, '.')) {
      double scale = 0.1;
      const size_t start = pos;
      // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
      for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, scale /= 10)
        fraction += (s[pos] - '0') * scale;
      if (pos == start) return false;
    }
  }
  // Second 60 is accepted, as in a leap second.
  if (h > 23 || mi > 59 || sec > 60) return false;
  const std::string_view rest = s.substr(pos);
  if (rest == " AM" || rest == " PM") {
    if (h < 1 || h > 12) return false;
    // The remainder brings 12 to 0 before the half day is added: 12 AM is 0, 12 PM is 12, 8 PM is
    // 20.
    h = h % 12 + (rest == " PM" ? 12 : 0);
  } else if (rest == "Z" || rest == "z") {
    date.offsetSeconds = 0;
  } else if (!rest.empty()) {
    if (rest[0] != '+' && rest[0] != '-') return false;
    size_t p = 1;
    int oh = 0, om = 0;
    if (!Digits(rest, p, 2, 2, oh)) return false;
    // The result is ignored because the colon is optional: "+05:30" and "+0530" both give 19800
    // seconds.
    Take(rest, p, ':');
    if (!Digits(rest, p, 2, 2, om) || p != rest.size() || oh > 14 || om > 59) return false;
    date.offsetSeconds = (oh * 3600 + om * 60) * (rest[0] == '+' ? 1 : -1);
  }
  date.hour = h;
  date.minute = mi;
  date.second = sec + fraction;
  return true;
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of its year. 1970-01-01 becomes
  // year 1969 with era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The -3 wraps as unsigned and the sum wraps back, so March gives 0 and February 11.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

std::optional<IsoDate> ParseIsoDate(std::string_view text) {
  IsoDate date;
  size_t pos = 0;
  if (!ReadDay(text, pos, date) || !ValidDay(date.year, date.month, date.day)) return std::nullopt;
  if (pos == text.size()) return date;
  if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
  if (!ReadTime(text, pos + 1, date)) return std::nullopt;
  return date;
}

double EpochSeconds(const IsoDate& date) {
  // This asks whether a zone was given, not whether it is nonzero: "Z" stores 0 and still takes
  // the UTC path.
  if (date.offsetSeconds) {
    const long long days = DaysFromCivil(date.year, static_cast<unsigned>(date.month),
                                         static_cast<unsigned>(date.day));
    return static_cast<double>(days * 86400 + date.hour * 3600 + date.minute * 60 -
                               *date.offsetSeconds) +
           date.second;
  }
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = date.hour;
  tm.tm_min = date.minute;
  // A negative value leaves it to mktime to work out whether daylight saving applies on that day.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm)) + date.second;
}

std::string CalendarText(const IsoDate& date) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", date.year, date.month, date.day);
  return out;
}

}  // namespace kivo
