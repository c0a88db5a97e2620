/*
 * Checks that random numbers can be replayed: a seed together with a stream name fixes the whole
 * sequence, whatever other streams draw. Drawing advances a stream, so comparisons use fresh
 * generators or streams at the same position.
 */
#include "engine/runtime/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/runtime/settings.h"

namespace kivo {

namespace {
std::vector<int> Draws(RandomStream& s, int n, int lo, int hi) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(s.Range(lo, hi));
  return out;
}
}  // namespace

TEST(GameRandom, TheSameSeedReplaysEveryStreamAndAnotherSeedDoesNot) {
  GameRandom a(42), b(42), c(43);
  EXPECT_EQ(Draws(a.Stream("levels"), 50, 0, 1000), Draws(b.Stream("levels"), 50, 0, 1000));
  EXPECT_NE(Draws(a.Stream("coins"), 50, 0, 1000), Draws(c.Stream("coins"), 50, 0, 1000));
  // Seeding again starts over.
  a.Seed(42);
  // Stream "levels" of a has already given 50 numbers, so matching a fresh generator shows that
  // Seed rewinds existing streams.
  GameRandom fresh(42);
  EXPECT_EQ(Draws(a.Stream("levels"), 5, 0, 1000), Draws(fresh.Stream("levels"), 5, 0, 1000));
}

TEST(GameRandom, StreamsDoNotShiftEachOther) {
  GameRandom quiet(7), busy(7);
  for (int i = 0; i < 100; ++i) busy.Stream("sounds").NextU64();
  EXPECT_EQ(Draws(quiet.Stream("levels"), 20, 0, 6), Draws(busy.Stream("levels"), 20, 0, 6));
  // Within one seed the stream's name alone must make the sequences differ.
  EXPECT_NE(Draws(quiet.Stream("a"), 20, 0, 1 << 30), Draws(quiet.Stream("b"), 20, 0, 1 << 30));
}

TEST(GameRandom, NumbersArePinnedSoASeedReplaysOnEveryPlatform) {
  // Our own generator and ranges: these values must never change.
  GameRandom r(12345);
  EXPECT_EQ(Draws(r.Stream("levels"), 8, 0, 10), (std::vector<int>{5, 5, 3, 1, 7, 3, 1, 2}));
}

TEST(GameRandom, RangesStayInsideTheirBoundsAndReachBothEnds) {
  RandomStream s(99);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = s.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  // The upper bound is excluded for integers, leaving -3 to 3, seven values. The fixed seed makes
  // the result the same on each run.
  EXPECT_EQ(seen.size(), 7u);
  // An empty or reversed range gives back its lower bound.
  EXPECT_EQ(s.Range(5, 5), 5);
  EXPECT_EQ(s.Range(5, 2), 5);
  for (int i = 0; i < 2000; ++i) {
    float f = s.Range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_FALSE(s.Chance(0));
  EXPECT_TRUE(s.Chance(1));
}

TEST(GameRandom, TheSharedServiceTakesItsSeedFromTheSettings) {
  // Settings are shared by the whole process, so the current ones are kept and installed again for
  // later tests.
  Settings saved = Settings::Current();
  Settings with;
  with.Set("seed", "2024");
  Settings::Install(with);
  EXPECT_EQ(GameRandom::Shared().seed(), 2024u);
  Settings::Install(saved);
}

}  // namespace kivo
