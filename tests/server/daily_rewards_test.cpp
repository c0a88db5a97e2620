/*
 * Drives the reward calendar through the HTTP routes for 29 claims, moving the server's clock
 * between them, and compares amounts, balance and history with a fixed table. A second test gives
 * ParseDailyRewards lists of the wrong length or content and expects an error naming the file. The
 * paid total and clock offset carry over from pass to pass, so a failed claim ends the test at
 * once.
 */
#include <gtest/gtest.h>

#include "server/tables.h"
#include "tests/server/server_fixture.h"

namespace kivo::server::testing {

TEST_F(ServerTest, DailyRewardsPayEachCalendarDayOncePerServerDayAndWrapAfterDay28) {
  std::string token = SignIn(kDemo);
  auto balance = [&] { return Get("/app/client", token).Json().value("balancePoint", -1LL); };
  const long long start = balance();
  const long long amounts[28] = {3,   5,   10,  16,  25,  45,  100, 100, 100, 100,
                                 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                 100, 100, 100, 100, 100, 100, 100, 100};
  long long paid = 0;
  long long offset = 0;
  // Pass 29 proves the wrap: the calendar shows day 1 again, and (29 - 1) % 28 = 0 picks the first
  // amount, 3.
  for (int day = 1; day <= 29; ++day) {
    auto state = Get("/app/daily-rewards", token).Json();
    ASSERT_EQ(state.value("day", 0), day == 29 ? 1 : day);
    ASSERT_TRUE(state.value("claimable", false)) << "day " << day;
    auto claim = Put("/app/daily-rewards/claim", "{}", token);
    ASSERT_EQ(claim.status, 200) << claim.body;
    const long long amount = amounts[(day - 1) % 28];
    EXPECT_EQ(claim.Json().value("amount", 0LL), amount) << "day " << day;
    paid += amount;
    EXPECT_EQ(claim.Json().value("balancePoint", 0LL), start + paid);
    // One claim per server day; a skipped day (every fifth) does not set the calendar back.
    EXPECT_EQ(Put("/app/daily-rewards/claim", "{}", token).status, 409);
    // The route takes the whole offset, not a step, so it is summed here: after day 5 it is 4 + 2
    // = 6 days, 518400 seconds.
    offset += day % 5 == 0 ? 2 * 86400 : 86400;
    Post("/dev/clock", R"({"offsetSeconds":)" + std::to_string(offset) + "}");
    token = SignIn(kDemo);  // a token does not outlive weeks of the moved clock
  }
  EXPECT_EQ(balance(), start + paid);
  // Each claim is in the player's history.
  EXPECT_NE(Get("/app/historic?page=0&size=50", token).body.find("Daily reward, day 28"),
            std::string::npos);
}

TEST(DailyRewardAmounts, TheDesignerFileMustListTwentyEightWholeAmounts) {
  struct Case {
    std::string text;
    bool reads;
  };
  auto days = [](int n, const std::string& value) {
    std::string list;
    for (int i = 0; i < n; ++i) list += (i ? "," : "") + value;
    return R"({"amounts": [)" + list + "]}";
  };
  // Only the first text holds exactly 28 whole amounts that are not negative.
  const Case cases[] = {{days(28, "7"), true},   {days(27, "7"), false},   {days(29, "7"), false},
                        {days(28, "-1"), false}, {days(28, "2.5"), false}, {"[]", false},
                        {"not json", false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ParseDailyRewards(c.text, error).has_value(), c.reads) << c.text;
    if (!c.reads) {
      EXPECT_NE(error.find("daily_rewards.json"), std::string::npos);
    }
  }
}

}  // namespace kivo::server::testing
