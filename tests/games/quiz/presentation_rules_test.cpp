#include <gtest/gtest.h>

#include "games/quiz/line_animator.h"
#include "games/quiz/number_counter.h"

namespace kivo::test {

TEST(CounterSteps, CountsWithStepsRoundedAwayFromZeroAndAlwaysEnd) {
  struct Case {
    int from, to, fps;
    float duration;
    size_t steps;
    int firstStep;
  } cases[] = {
      {0, 100, 30, 1, 25, 4},      // 100 / 30 rounds up to 4
      {100, 0, 30, 1, 25, 96},     // and down to -4 when counting down
      {0, 7, 30, 1, 7, 1},         // fewer points than frames: one at a time
      {0, 560, 30, 1.5f, 44, 13},  // 560 / 45 = 12.4 -> 13, the last step shorter
      {0, 50, 0, 1, 1, 50},        // no rate: at once
      {0, 50, 30, 0, 1, 50},       // no length: at once
      {5, 5, 30, 1, 0, 0},         // nothing to count
  };
  for (auto& c : cases) {
    auto steps = CounterSteps(c.from, c.to, c.fps, c.duration);
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    ASSERT_EQ(steps.size(), c.steps);
    if (steps.empty()) continue;
    EXPECT_EQ(steps.front(), c.firstStep);
    EXPECT_EQ(steps.back(), c.to);
  }
}

TEST(LineGrowth, GrowsSegmentBySegmentAndEndsWhole) {
  const std::vector<Vec2> points = {{0, 0}, {10, 0}, {10, 10}};
  LineGrowth line(points, 3);  // a second a segment
  auto start = line.At(0);
  EXPECT_EQ(start[1].x, 0);
  EXPECT_EQ(start[2].x, 0);
  auto half = line.At(0.5);  // the end moves half way to the second point
  EXPECT_FLOAT_EQ(half[1].x, 5);
  EXPECT_FLOAT_EQ(half[2].x, 5);
  auto second = line.At(1.5);
  EXPECT_FLOAT_EQ(second[1].x, 10);
  EXPECT_FLOAT_EQ(second[2].y, 5);
  EXPECT_FALSE(line.Done(1.9));
  EXPECT_TRUE(line.Done(2));
  EXPECT_FLOAT_EQ(line.At(2)[2].y, 10);
  // One point, or no time, never moves anything.
  EXPECT_TRUE(LineGrowth({{4, 4}}, 5).Done(0));
  EXPECT_EQ(LineGrowth({{4, 4}}, 5).At(1)[0].x, 4);
  EXPECT_FLOAT_EQ(LineGrowth(points, 0).At(0)[2].y, 10);
}

}  // namespace kivo::test
