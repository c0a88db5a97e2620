#include "games/quiz/countdown.h"

#include <gtest/gtest.h>

namespace kivo::test {

TEST(CountdownTest, PointsAreTheWholeSecondsLeftTimesTheMultiplier) {
  struct Case {
    float left;
    int multiplier;
    int points;
  } cases[] = {{12.9f, 1, 12}, {12.9f, 2, 24}, {0.5f, 2, 0}, {0, 1, 0}, {-3, 1, 0}, {50, 1, 50}};
  for (const Case& c : cases) EXPECT_EQ(TimeScore(c.left, c.multiplier), c.points) << c.left;
}

TEST(CountdownTest, DisplayShowsTheSecondsModuloSixtyWithTwoDigits) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {{7.9f, "07"}, {50, "50"}, {65, "05"}, {0.2f, "00"}, {-1, "00"}, {119.99f, "59"}};
  for (const Case& c : cases) EXPECT_EQ(Countdown::DisplayTime(c.seconds), c.text) << c.seconds;
}

TEST(CountdownTest, RunsOnTheRealClockAndReachesZeroOnce) {
  Countdown c;
  c.Start(100);
  EXPECT_FALSE(c.Tick(137.1));
  EXPECT_NEAR(c.remainingTime, 12.9f, 1e-3);
  EXPECT_TRUE(c.Tick(150));
  EXPECT_FALSE(c.timerIsRunning);
  EXPECT_FALSE(c.Tick(151));  // stopped: no second time-out

  // A stopped countdown (a judged question) never times out.
  c.ResetTimer(200);
  c.Stop();
  EXPECT_FALSE(c.Tick(300));
}

TEST(CountdownTest, BoostLastsOneQuestionAndFreezeStopsTheClock) {
  Countdown c;
  c.Start(0);
  c.BoostTime(15);
  c.Tick(0);
  EXPECT_EQ(Countdown::DisplayTime(c.remainingTime), "05");  // 65 s shows as 05
  c.ResetTimer(10);
  c.Tick(10);
  EXPECT_FLOAT_EQ(c.remainingTime, 50);

  // Frozen from t=20 to t=26 on the frame clock: the display stays and the start moves on.
  c.Tick(20);
  c.FreezeTime(20);
  c.FreezeTime(22);  // a second freeze does not move its start
  EXPECT_FALSE(c.Tick(70));
  EXPECT_FLOAT_EQ(c.remainingTime, 40);
  c.UnfreezeTime(26);
  c.Tick(26);
  EXPECT_FLOAT_EQ(c.remainingTime, 40);
  c.UnfreezeTime(30);  // not frozen: nothing
  c.Tick(30);
  EXPECT_FLOAT_EQ(c.remainingTime, 36);
}

TEST(CountdownTest, AFreezeRunningIntoTheNextQuestionCarriesOver) {
  Countdown c;
  c.Start(0);
  c.FreezeTime(40);
  c.ResetTimer(45);  // next question while frozen
  EXPECT_FALSE(c.Tick(48));
  EXPECT_FLOAT_EQ(c.remainingTime, 50);  // unchanged while frozen
  c.UnfreezeTime(46);                    // the whole freeze (6 s) moves the new start
  c.Tick(51);
  EXPECT_FLOAT_EQ(c.remainingTime, 50);
}

}  // namespace kivo::test
