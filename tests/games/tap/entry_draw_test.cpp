/*
 * Checks the arithmetic behind a payout and the leaderboard rows without loading a layout. The
 * draw functions take their tables and random stream as arguments, so a seeded stream makes a run
 * repeatable, and PickMultiplier takes the drawn number itself, which lets band edges be tested
 * exactly. In the leaderboard test one board is carried through successive calls, so its steps
 * depend on their order.
 */
#include "games/tap/entry_draw.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "games/tap/tk_leader_board_manager.h"

namespace kivo::test {

namespace {
// The weights add up to 107 and pair by index with the multipliers below. Their running sums 40,
// 75, 90, 100, 105 and 107 are the upper ends of the bands, so a draw runs from 0 to 106.
const std::vector<int> kWeights{40, 35, 15, 10, 5, 2};
const std::vector<int> kMultipliers{2, 3, 4, 5, 6, 7};
}  // namespace

TEST(EntryDraw, BasesCoverFiftyToSixtyAndNothingElseUnderASeed) {
  RandomStream random(1234);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(DrawBase(random));
  EXPECT_EQ(seen.size(), 11u);
  EXPECT_EQ(*seen.begin(), 50);
  EXPECT_EQ(*seen.rbegin(), 60);
  // The same seed draws the same bases.
  RandomStream a(7), b(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(DrawBase(a), DrawBase(b));
}

TEST(EntryDraw, EachMultiplierBandOfTheWeightTable) {
  struct Case {
    int r;
    int multiplier;
  };
  // Both ends of each band are tried: r = 74 is still below the first two weights' sum of 75 and
  // gives 3, while 75 falls into the third band and gives 4.
  for (Case c : {Case{0, 2},
                 {39, 2},
                 {40, 3},
                 {74, 3},
                 {75, 4},
                 {89, 4},
                 {90, 5},
                 {99, 5},
                 {100, 6},
                 {104, 6},
                 {105, 7},
                 {106, 7}})
    EXPECT_EQ(PickMultiplier(kWeights, kMultipliers, c.r), c.multiplier) << "r = " << c.r;
  // Drawn from a seeded stream, every multiplier shows, in proportion to its weight.
  RandomStream random(99);
  std::map<int, int> counts;
  // 10700 draws are 100 for each unit of weight, so about 4000 twos, 3500 threes and 200 sevens
  // are expected, far enough apart for the comparisons below.
  for (int i = 0; i < 10700; ++i) ++counts[GenerateNumber(kWeights, kMultipliers, random)];
  EXPECT_EQ(counts.size(), 6u);
  EXPECT_GT(counts[2], counts[3]);
  EXPECT_GT(counts[3], counts[4]);
  EXPECT_GT(counts[6], counts[7]);
  EXPECT_GT(counts[7], 0);
}

TEST(EntryDraw, DoubledAndMultipliedPayoutsStayInTheirRanges) {
  RandomStream random(5);
  for (int i = 0; i < 500; ++i) {
    const int doubled = 2 * DrawBase(random);
    EXPECT_TRUE(doubled >= 100 && doubled <= 120 && doubled % 2 == 0) << doubled;
    const int multiplied = DrawBase(random) * GenerateNumber(kWeights, kMultipliers, random);
    EXPECT_TRUE(multiplied >= 100 && multiplied <= 420) << multiplied;
  }
}

TEST(EntryDraw, TablesThatCannotDrawAreRefused) {
  struct Case {
    std::vector<int> weights, multipliers;
    bool ok;
  };
  // Refused are weights that add up to 0, a negative weight even when the sum is positive, a
  // multiplier of 0, lists of unequal length and empty lists. A weight of 0 is accepted beside a
  // positive one.
  for (const Case& c :
       {Case{kWeights, kMultipliers, true}, Case{{0, 0}, {2, 3}, false},
        Case{{5, -1}, {2, 3}, false}, Case{{1, 1}, {2, 0}, false}, Case{{1, 2, 3}, {2, 3}, false},
        Case{{}, {}, false}, Case{{0, 1}, {1, 3}, true}})
    EXPECT_EQ(CheckDrawTable(c.weights, c.multipliers).empty(), c.ok)
        << ::testing::PrintToString(c.weights) << " / " << ::testing::PrintToString(c.multipliers);
}

TEST(EntryDraw, WheelStopsOnTheFrameOfEachMultiplier) {
  EXPECT_FLOAT_EQ(*MultiplierStopTime(2), 0.75f);
  EXPECT_FLOAT_EQ(*MultiplierStopTime(3), 0.7785714f);
  EXPECT_FLOAT_EQ(*MultiplierStopTime(7), 0.95714283f);
  EXPECT_FALSE(MultiplierStopTime(1));
  EXPECT_FALSE(MultiplierStopTime(8));
}

TEST(EntryDraw, ReportBodyKeepsItsBytes) {
  // The comparison is byte for byte, so the spaces and the spelling entrys are part of the format.
  EXPECT_EQ(EntriesBody(55), R"({"details": { "entrys":55} })");
  EXPECT_EQ(EntriesOfBody(EntriesBody(1234)), 1234);
  EXPECT_EQ(EntriesOfBody(R"({"details": {"score": 3, "currentLevel": 1}})"), std::nullopt);
  EXPECT_EQ(EntriesOfBody("not json"), std::nullopt);
}

TEST(EntryDraw, RestTextShowsMinutesAndSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Fractions are cut and not rounded, so 61.9 reads 01:01. A full hour stays 60:00, and a
  // negative rest reads as zero.
  for (Case c :
       {Case{3600, "60:00"}, {59.5f, "00:59"}, {61.9f, "01:01"}, {0, "00:00"}, {-2, "00:00"}})
    EXPECT_EQ(RestText(c.seconds), c.text) << c.seconds;
}

TEST(EntryDraw, SpreeTapsAreCappedPerSecond) {
  TapLimiter limiter(15);
  int counted = 0;
  // An auto-clicker at 100 taps a second for one second.
  for (int i = 0; i < 100; ++i) counted += limiter.Take(i * 0.01) ? 1 : 0;
  EXPECT_EQ(counted, 15);
  // A second later the window has moved on.
  EXPECT_TRUE(limiter.Take(1.5));
  // A human pace of 8 taps a second is never capped.
  TapLimiter human(15);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(human.Take(i * 0.125));
}

TEST(EntriesLeaderboard, RanksTheBareArrayAndFindsThePlayersRow) {
  LeaderBoardData board;
  const char* answer = R"([
    {"clientId": "a", "nickName": "ana", "score": 120, "userRank": 1},
    {"clientId": "b", "nickName": "me", "score": 80, "userRank": 2},
    {"clientId": "c", "nickName": "carl", "score": 100, "userRank": 3}])";
  // The player's queued entries lift their row above carl's.
  ASSERT_TRUE(TKLeaderBoardManager::ParseLeadeaBoardData(board, answer, "me", 110));
  ASSERT_EQ(board.usersData.size(), 3u);
  EXPECT_EQ(board.usersData[1].nickName, "me");
  EXPECT_EQ(board.usersData[1].userRank, 2);
  EXPECT_FLOAT_EQ(board.usersData[1].score, 110);
  EXPECT_EQ(board.TempUserData.nickName, "me");
  EXPECT_EQ(board.usersData[2].userRank, 3);
  // A play later the row climbs with the total shown.
  ASSERT_TRUE(TKLeaderBoardManager::RaiseOwnRow(board, "me", 130));
  EXPECT_EQ(board.usersData[0].nickName, "me");
  // The player's separate row must carry the new rank too, not the 2 it had before the raise.
  EXPECT_EQ(board.TempUserData.userRank, 1);

  // A player who is not on the list leaves the list as it came.
  ASSERT_TRUE(TKLeaderBoardManager::ParseLeadeaBoardData(board, answer, "zoe", 500));
  // A total of 500 would lead the list if a row were added for zoe, so ana in front shows that
  // none was.
  EXPECT_EQ(board.usersData[0].nickName, "ana");
  EXPECT_FLOAT_EQ(board.usersData[0].score, 120);
  EXPECT_TRUE(board.TempUserData.nickName.empty());

  // An unreadable answer changes nothing; an empty array empties the list.
  EXPECT_FALSE(TKLeaderBoardManager::ParseLeadeaBoardData(board, "<html>", "me", 0));
  EXPECT_EQ(board.usersData.size(), 3u);
  ASSERT_TRUE(TKLeaderBoardManager::ParseLeadeaBoardData(board, "[]", "me", 0));
  EXPECT_TRUE(board.usersData.empty());
}

}  // namespace kivo::test
