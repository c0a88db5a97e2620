// The quiz against kivo-server and its seed, played like a player from the start-up screen:
// the demo player pays a quiz room, buys Double Score on the level screen, plays level 1 with
// ten right answers using it, sees the results, and the report arrives once; a second run
// opens the level screen on the room's leaderboard with the player's rank. EN, FR and AR;
// screenshots are left in the test's folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/store/local_store.h"
#include "tests/support/child_process.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kNewRooms =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content";
constexpr const char* kDemo = "000000000000000000000001";
constexpr int kDoubleScoreCost = 50;

class QuizEndToEnd : public ::testing::Test {
 protected:
  QuizEndToEnd() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("kivo-e2e-quiz-" + std::to_string(rd()));
    fs::create_directories(dir_);
    const char* keep = std::getenv("KIVO_SCREENSHOT_DIR");
    shots_ = keep ? fs::path(keep) : dir_;
    fs::create_directories(shots_);
  }
  ~QuizEndToEnd() override {
    server_.reset();
    std::error_code ec;
    if (shots_ != dir_) fs::remove_all(dir_, ec);
  }

  void StartServer(const std::string& name) {
    server_.reset();
    fs::path d = dir_ / name;
    fs::create_directories(d);
    server_ = std::make_unique<DevServer>(d);
    url_ = server_->url();
  }

  fs::path SignedInDataDir(const std::string& name) {
    httplib::Client client(url_);
    auto answer =
        client.Post("/api/auth/authenticate/CLIENT",
                    nlohmann::json{{"email", "demo@kivo.test"}, {"password", "kivo1234"}}.dump(),
                    "application/json");
    EXPECT_TRUE(answer && answer->status == 200);
    auto j = nlohmann::json::parse(answer ? answer->body : "{}", nullptr, false);
    token_ = j.value("token", "");
    fs::path data = dir_ / name;
    LocalStore store(data.string());
    store.SetString("token", token_);
    store.SetString("email", "demo@kivo.test");
    store.SetString("clientId", j["client"].value("id", ""));
    store.SetString("nickname", j["client"].value("nickname", ""));
    store.SetString("photo", j["client"].value("photo", "avatar"));
    store.SetInt("firstTimeUser", 1);
    store.Save();
    return data;
  }

  nlohmann::json Get(const std::string& path) {
    httplib::Client client(url_);
    auto r = client.Get(path.c_str(), {{"Authorization", "Bearer " + token_}});
    return nlohmann::json::parse(r && r->status == 200 ? r->body : "null", nullptr, false);
  }

  int RunApp(const fs::path& data, const std::string& locale, const std::string& scene,
             const std::string& script, std::string& output) {
    fs::path scriptFile = dir_ / ("script-" + locale + std::to_string(runs_));
    std::ofstream(scriptFile) << script;
    fs::path log = dir_ / ("app-" + locale + std::to_string(runs_++) + ".log");
    int status = test::RunApp(
        {"--headless", "--fixed-dt", "0.016", "--size", "450x800", "--data-dir", data.string(),
         "--base-url", url_, "--locale", locale, "--scene", scene, "--script", scriptFile.string()},
        log);
    output = ReadFile(log);
    return status;
  }

  std::string Shot(const std::string& name) { return (shots_ / (name + ".png")).string(); }
  static std::string Tail(const std::string& s) {
    return s.substr(s.size() > 4000 ? s.size() - 4000 : 0);
  }

  fs::path dir_, shots_;
  std::string url_, token_;
  int runs_ = 0;
  std::unique_ptr<DevServer> server_;
};

TEST_F(QuizEndToEnd, ThePlayerPaysPlaysTenRightAnswersAndIsRankedOnce) {
  for (std::string lang : {"EN", "FR", "AR"}) {
    SCOPED_TRACE(lang);
    StartServer("server-" + lang);
    ASSERT_FALSE(url_.empty());
    fs::path data = SignedInDataDir("data-" + lang);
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
    ASSERT_EQ(RunApp(data, lang, "Splash", s, output), 0) << Tail(output);

    // One report, applied once, with the new level; the fee and the power-up left the wallet.
    nlohmann::json ledger = Get("/dev/ledger?clientId=" + std::string(kDemo));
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
    ASSERT_EQ(RunApp(data, lang, "Levels", again, output), 0) << Tail(output);
    for (const char* shot :
         {"tutorial", "levels", "brainko", "brainko_right", "results", "leaderboard"})
      EXPECT_TRUE(fs::exists(shots_ / (p + shot + ".png"))) << shot;
  }
}

}  // namespace
}  // namespace kivo::test
