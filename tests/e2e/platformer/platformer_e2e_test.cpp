// A platformer run against kivo-server and its seed, driven like a player: the demo player,
// signed in, opens the lobby of the platformer room they take part in, whose leaderboard shows
// their rank; plays a seeded run until the hero dies; the run's best reaches the backend once,
// through the score queue; the lobby shows the results. Screenshots of the lobby, the run, the
// pause and the results in EN, FR and AR are left in the test's folder (KIVO_SCREENSHOT_DIR
// keeps them elsewhere).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

// The demo player's platformer room in the seed.
constexpr const char* kRoom = "r-002";

class PlatformerEndToEnd : public AppEndToEnd {
 protected:
  PlatformerEndToEnd() : AppEndToEnd("platformer") {}
};

std::string RunScript(const std::string& shots, const std::string& rank) {
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\n"; };
  // The start-up screen leaves the long-lived parts (the score queue's sender among them).
  line("wait-until-scene Main 60");
  line(std::string("store-set roomId ") + kRoom);
  line("store-set firsTimeZumbo 1");
  line("load-scene zumbo");
  line("wait-until-scene zumbo 10");
  line("wait-until-visible Canvas/Board/Rows/ZumboBoardRow 20");
  line("wait 1");
  line("expect-hidden Canvas/Loading");
  line("expect-text Canvas/Board/Mine/Rank " + rank);
  line("screenshot " + shots + "lobby.png");
  line("tap Canvas/Play");
  line("wait-until-scene zumbo1 10");
  line("wait 1");
  line("touch 720 1300");
  line("wait 0.3");
  line("touch 720 1300");
  line("wait 0.6");
  line("screenshot " + shots + "run.png");
  line("tap Canvas/Hud/Pause");
  line("wait 0.5");
  line("screenshot " + shots + "pause.png");
  line("tap Canvas/PausePanel/Resume");
  line("wait 3.5");
  // The hero dies on the seeded run; the lobby opens on the results.
  line("wait-until-scene zumbo 180");
  line("wait-until-visible Canvas/Results 10");
  line("wait 7");
  line("screenshot " + shots + "results.png");
  line("tap Canvas/Results/Card/Menu");
  line("wait 1");
  line("expect-hidden Canvas/Results");
  line("expect-text Canvas/Board/Mine/Rank " + rank);
  return s;
}

TEST_F(PlatformerEndToEnd, ASeededRunReportsItsBestOnceAndTheLobbyShowsTheRankInEveryLanguage) {
  const auto data = SignedInDataDir("player");
  const nlohmann::json me = Get("/app/client");
  const std::string clientId = me.value("id", "");
  ASSERT_FALSE(clientId.empty());
  auto board = [&] {
    return Get(std::string("/app/room/leaderboard/") + kRoom + "?page=0&size=10");
  };
  int runs = 0;
  int firstBest = -1;
  for (const char* lang : {"EN", "FR", "AR"}) {
    SCOPED_TRACE(lang);
    const nlohmann::json before = board();
    ASSERT_TRUE(before.contains("currentPlayerRank") && before["currentPlayerRank"].is_object());
    const int bestBefore = before["currentPlayerRank"].value("score", 0);
    const std::string rank = std::to_string(before["currentPlayerRank"].value("rank", 0));
    if (firstBest < 0) firstBest = bestBefore;
    std::string output;
    const std::string shots = Shot(std::string("platformer_") + lang + "_");
    ASSERT_EQ(RunApp(data, lang, RunScript(shots.substr(0, shots.size() - 4), rank), output,
                     "Splash", {"--seed", "7"}),
              0)
        << Tail(output);
    ++runs;
    // One report a run, each applied once, each carrying the room's best.
    const nlohmann::json ledger = Get("/dev/ledger?clientId=" + clientId + "&kind=score");
    std::map<std::string, int> byKey;
    int forRoom = 0;
    if (ledger.is_array())
      for (const auto& e : ledger) {
        if (e.value("path", "").find(kRoom) == std::string::npos) continue;
        ++forRoom;
        ++byKey[e.value("key", "")];
        EXPECT_EQ(e.value("outcome", ""), "applied");
        const auto body = nlohmann::json::parse(e.value("body", "{}"), nullptr, false);
        ASSERT_TRUE(body.is_object());
        // Never below the backend's best: a report carries the room's best, which only rises.
        EXPECT_GE(body["details"].value("highScore", -1), firstBest);
      }
    EXPECT_EQ(forRoom, runs);
    for (const auto& [key, n] : byKey) EXPECT_EQ(n, 1) << key;
    // The backend keeps the higher best.
    EXPECT_GE(board()["currentPlayerRank"].value("score", 0), bestBefore);
  }
}

}  // namespace
}  // namespace kivo::test
