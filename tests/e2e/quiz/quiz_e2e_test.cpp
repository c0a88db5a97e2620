// The quiz against kivo-server and its seed, played like a player from the start-up screen:
// a player pays a quiz room, buys Double Score on the level screen, plays level 1 with
// ten right answers using it, sees the results, and the report arrives once; a second run
// opens the level screen on the room's leaderboard with the player's rank. EN, FR and AR;
// screenshots are left in the test's folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNewRooms =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content";
// A seeded player who has entered no room yet, so the first new room opens its entry page.
constexpr const char* kPlayer = "omar99@players.kivo.test";
constexpr int kDoubleScoreCost = 50;

class QuizEndToEnd : public AppEndToEnd {
 protected:
  QuizEndToEnd() : AppEndToEnd("quiz") {}
  void PlaysLevelOne(const std::string& lang);
};

void QuizEndToEnd::PlaysLevelOne(const std::string& lang) {
  {
    ASSERT_FALSE(url_.empty());
    fs::path data = SignedInDataDir("data-" + lang, kPlayer);
    nlohmann::json rooms = Get("/app/room/new/" + lang + "?page=0&size=50");
    ASSERT_TRUE(rooms.is_array() && !rooms.empty());
    nlohmann::json before = Get("/app/client");
    const std::string room = rooms[0]["id"].get<std::string>();
    const int fee = rooms[0]["registerFeeCoin"].get<int>();
    const std::string p = "quiz_" + lang + "_";

    std::string s = "wait-until-scene Main 60\nwait-until-visible " + std::string(kNewRooms) +
                    "/RoomCard 20\nwait 4\n";
    s += "tap " + std::string(kNewRooms) + "/RoomCard\n";
    s += "wait-until-visible Canvas/Pages/GameRoomPage 5\nwait 1\n";
    s += "tap Canvas/Pages/GameRoomPage/Body/Entry/Participate\n";
    // The level screen refreshes the current rooms and fetches the questions first.
    s += "wait-until-scene Levels 15\nwait 5\n";
    s += "expect-visible Canvas/Levels/Grid/Level1\n";
    // A first visit opens on the tutorial; its last page opens the shop.
    s += "expect-visible Canvas/QuizTutorial/Card/Page1\n";
    s += "screenshot " + Shot(p + "tutorial") + "\n";
    for (int page = 1; page <= 3; ++page)
      s += "tap Canvas/QuizTutorial/Card/Page" + std::to_string(page) + "/Next\nwait 0.5\n";
    s += "expect-hidden Canvas/QuizTutorial\n";
    s += "tap Canvas/Shop/DoubleScore\nwait 1\n";
    s += "expect-visible Canvas/Shop/DoubleScore/Owned\n";
    s += "screenshot " + Shot(p + "levels") + "\n";
    s += "tap Canvas/Levels/Grid/Level1\n";
    s += "wait-until-scene Brainko 15\nwait 1\n";
    s += "screenshot " + Shot(p + "brainko") + "\n";
    s += "tap QuizScreen/PowerUps/DoubleScore\nwait 0.5\n";
    for (int q = 0; q < 10; ++q) {
      s += "expect-text QuizScreen/Counter/Number " + std::to_string(q + 1) + "\n";
      s += "tap-where QuizScreen/Answers Answer_Proprety isRightQuestion true\n";
      if (q == 0) s += "wait 0.3\nscreenshot " + Shot(p + "brainko_right") + "\n";
      s += "wait 3\n";
    }
    s += "wait-until-visible QuizScreen/WinPanel 10\nwait 2\n";
    s += "screenshot " + Shot(p + "results") + "\n";
    // The score queue is flushed once a second while reports wait.
    s += "wait-until-cleared userScoreRequests 30\n";
    s += "tap QuizScreen/WinPanel/Card/Levels\n";
    s += "wait-until-scene Levels 15\nwait 5\n";
    s += "expect-visible Canvas/Levels/Grid/Level1/Played\n";
    std::string output;
    ASSERT_EQ(RunApp(data, lang, s, output, "Splash"), 0) << Tail(output);

    // One report, applied once, with the new level; the fee and the power-up left the wallet.
    nlohmann::json ledger = Get("/dev/ledger?clientId=" + before["id"].get<std::string>());
    int reports = 0;
    for (auto& row : ledger) {
      if (row["path"] == "/app/room/update-score/" + room) {
        ++reports;
        EXPECT_EQ(row["outcome"], "applied") << row.dump();
      }
    }
    EXPECT_EQ(reports, 1) << ledger.dump();
    nlohmann::json progress = Get("/app/room/progress/" + room);
    EXPECT_EQ(progress["currentLevel"], 2) << progress.dump();
    const int score = progress["score"].get<int>();
    // Ten right answers about a second in, each doubled on the first question only.
    EXPECT_GE(score, 11 * 45) << progress.dump();
    nlohmann::json after = Get("/app/client");
    EXPECT_EQ(after["balancePoint"].get<int>(),
              before["balancePoint"].get<int>() - fee - kDoubleScoreCost);

    nlohmann::json board = Get("/app/room/leaderboard/" + room + "?page=0&size=20");
    ASSERT_TRUE(board["currentPlayerRank"].is_object()) << board.dump();
    const int rank = board["currentPlayerRank"]["rank"].get<int>();
    // A later run opens on the room's leaderboard with the player's rank in the pinned row.
    std::string again = "wait-until-scene Levels 15\nwait 6\n";
    again += "expect-text Canvas/Leaderboard/Pinned/Rank " + std::to_string(rank) + "\n";
    again += "expect-text Canvas/Scores/Score/Value " + std::to_string(score) + "\n";
    again += "screenshot " + Shot(p + "leaderboard") + "\n";
    ASSERT_EQ(RunApp(data, lang, again, output, "Levels"), 0) << Tail(output);
    for (const char* shot :
         {"tutorial", "levels", "brainko", "brainko_right", "results", "leaderboard"})
      EXPECT_TRUE(fs::exists(shots_ / (p + shot + ".png"))) << shot;
  }
}

TEST_F(QuizEndToEnd, InEnglishThePlayerPaysPlaysTenRightAnswersAndIsRankedOnce) {
  PlaysLevelOne("EN");
}
TEST_F(QuizEndToEnd, InFrenchThePlayerPaysPlaysTenRightAnswersAndIsRankedOnce) {
  PlaysLevelOne("FR");
}
TEST_F(QuizEndToEnd, InArabicThePlayerPaysPlaysTenRightAnswersAndIsRankedOnce) {
  PlaysLevelOne("AR");
}

}  // namespace
}  // namespace kivo::test
