/*
 * Checks the 28-day reward calendar, four weeks of seven days: which week and marks a state shows,
 * and which backend answers are accepted as a state.
 */
#include <gtest/gtest.h>

#include "games/tap/reward_manager.h"

namespace kivo::test {

using Mark = RewardManager::Mark;

// The day in a state is the next one to claim. While claimable, its own week shows: day 8 is in
// week 2. Once claimed, the week of the day before stays: day 8 shows week 1, and day 1 shows week
// 4, since the day before it is 28.
TEST(DailyCalendar, ShowsTheWeekOfTheDayToClaimOrJustClaimed) {
  struct Case {
    int day;
    bool claimable;
    int week;
    std::array<Mark, 7> marks;
  };
  constexpr Mark O = Mark::Off, A = Mark::Active, C = Mark::Check;
  for (const Case& c : {
           Case{1, true, 1, {A, O, O, O, O, O, O}},   // a new calendar
           Case{3, true, 1, {C, C, A, O, O, O, O}},   // days 1 and 2 claimed, day 3 today
           Case{3, false, 1, {C, C, O, O, O, O, O}},  // day 2 claimed today
           Case{8, false, 1, {C, C, C, C, C, C, C}},  // day 7 claimed today: its week stays
           Case{8, true, 2, {A, O, O, O, O, O, O}},   // the next day opens week 2
           Case{1, false, 4, {C, C, C, C, C, C, C}},  // day 28 claimed today: wraps to day 1
       }) {
    RewardManager::CalendarState s;
    s.day = c.day;
    s.claimable = c.claimable;
    const auto w = RewardManager::WeekOf(s);
    EXPECT_EQ(w.week, c.week) << "day " << c.day;
    EXPECT_EQ(w.firstDay, (c.week - 1) * 7 + 1);
    EXPECT_EQ(w.marks, c.marks) << "day " << c.day << (c.claimable ? " claimable" : " claimed");
  }
}

TEST(DailyCalendar, ReadsTheBackendsAnswerOrNothing) {
  auto s = RewardManager::ParseState(R"({"day": 9, "claimable": true, "amounts": [3, 5, 10]})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->day, 9);
  EXPECT_TRUE(s->claimable);
  EXPECT_EQ(s->amounts, (std::vector<long long>{3, 5, 10}));
  // Empty text, an array, the days just outside 1 to 28, and an object without claimable must each
  // give no state.
  for (const char* bad : {"", "[]", R"({"day": 0, "claimable": true})",
                          R"({"day": 29, "claimable": true})", R"({"day": 3})"})
    EXPECT_FALSE(RewardManager::ParseState(bad)) << bad;
}

}  // namespace kivo::test
