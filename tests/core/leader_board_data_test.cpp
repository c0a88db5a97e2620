#include "core/leader_board_data.h"

#include <gtest/gtest.h>

#include "engine/runtime/log.h"

namespace kivo::test {

namespace {

UserData Row(std::string name, float score) {
  UserData u;
  u.nickName = std::move(name);
  u.score = score;
  return u;
}

std::string Page(std::vector<std::pair<std::string, int>> rows, int playerRank = 0) {
  std::string text = R"({"leaderboard": [)";
  for (size_t i = 0; i < rows.size(); ++i) {
    text += (i ? "," : "") + std::string(R"({"nickName": ")") + rows[i].first + R"(", "score": )" +
            std::to_string(rows[i].second) + R"(, "userRank": 99})";
  }
  text += "]";
  if (playerRank)
    text += R"(, "currentPlayerRank": {"rank": )" + std::to_string(playerRank) +
            R"(, "nickName": "me", "score": 5})";
  else
    text += R"(, "currentPlayerRank": null)";
  return text + "}";
}

}  // namespace

TEST(LeaderBoardDataTest, RanksFollowTheScoreAndTiesTakeConsecutiveRanks) {
  LeaderBoardData board;
  board.usersData = {Row("c", 10), Row("a", 30), Row("b", 20), Row("d", 20)};
  board.SetRanks();
  ASSERT_EQ(board.usersData.size(), 4u);
  EXPECT_EQ(board.usersData[0].nickName, "a");
  EXPECT_EQ(board.usersData[3].nickName, "c");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(board.usersData[i].userRank, i + 1);
  // b and d share 20: ranks 2 and 3 in whichever order the sort chose.
  EXPECT_EQ(board.usersData[1].score, 20);
  EXPECT_EQ(board.usersData[2].score, 20);

  board.AddPlayer(Row("e", 25));
  EXPECT_EQ(board.usersData[1].nickName, "e");
  EXPECT_EQ(board.usersData[1].userRank, 2);

  // The quiz end updates the player's row, without re-ranking.
  EXPECT_TRUE(board.CheckIfUserExists("c", 99));
  EXPECT_EQ(board.TempUserData.score, 99);
  EXPECT_EQ(board.usersData.back().nickName, "c");
  EXPECT_FALSE(board.CheckIfUserExists("nobody", 1));
}

TEST(LeaderBoardDataTest, PagesAccumulateAndAnEmptyLaterPageEndsPagingKeepingTheRows) {
  LogCapture log;
  LeaderBoardData board;
  using R = LeaderBoardData::PageResult;
  EXPECT_EQ(board.AddPage(Page({{"a", 30}, {"b", 20}}, 12), true), R::Rows);
  ASSERT_TRUE(board.currentPlayerData);
  EXPECT_EQ(board.currentPlayerData->rank, 12);
  EXPECT_EQ(board.AddPage(Page({{"c", 10}}), false), R::Rows);
  EXPECT_EQ(board.usersData.size(), 3u);
  // A page without the player's entry keeps the one known.
  EXPECT_EQ(board.currentPlayerData->rank, 12);
  EXPECT_EQ(board.AddPage(Page({}), false), R::End);
  EXPECT_EQ(board.usersData.size(), 3u);
  EXPECT_EQ(board.AddPage("<html>", false), R::Unreadable);
  EXPECT_EQ(board.usersData.size(), 3u);
  // A first page starts the list over.
  EXPECT_EQ(board.AddPage(Page({{"z", 1}}), true), R::Rows);
  EXPECT_EQ(board.usersData.size(), 1u);
  EXPECT_EQ(board.AddPage(Page({}), true), R::Rows);
  EXPECT_TRUE(board.usersData.empty());
}

TEST(LeaderBoardDataTest, ThePlatformerReasksOnceForAListReachingThePlayer) {
  LeaderBoardData board;
  EXPECT_FALSE(board.ReaskSize(false));  // no player entry: nothing to reach
  board.AddPage(Page({{"a", 3}, {"b", 2}, {"c", 1}}, 25), true);
  EXPECT_EQ(board.ReaskSize(false), 25);
  EXPECT_FALSE(board.ReaskSize(true));
  board.AddPage(Page({{"a", 3}, {"b", 2}, {"c", 1}}, 4), true);
  EXPECT_FALSE(board.ReaskSize(false));
}

TEST(LeaderBoardDataTest, ThePinnedRowHidesInTheBandWhileTheOwnRowIsLoaded) {
  PinnedRowRule rule;
  struct Step {
    float top;
    bool ownRowLoaded;
    std::optional<bool> show;
  } steps[] = {
      {100, true, std::nullopt},  // above the band, nothing shown yet: unchanged
      {400, false, true},         // in the band, own row not loaded: shown
      {400, true, false},         // in the band with the own row: hidden
      {900, true, true},          // leaving the band shows it again
      {950, true, std::nullopt},  // and then nothing changes
      {200, true, false},         // at the band's edge (0.2) it counts as inside
  };
  for (const Step& s : steps) EXPECT_EQ(rule.Frame(s.top, 1000, s.ownRowLoaded), s.show) << s.top;
  EXPECT_EQ(rule.Frame(10, 0, true), std::nullopt);  // an unlaid viewport
}

}  // namespace kivo::test
