/*
 * Runs the lobby's leaderboard and the rival panel of a run against a scripted server and small
 * JSON layouts. The leaderboard data is shared state outside the fixture: the lobby tests fill it
 * through server answers, the panel tests parse the same kind of JSON straight into it, and the
 * fixture clears it before and after a test. The session's room "r1" links the request path, the
 * queued scores and the stored best, while entries for "r2" show that rooms are kept apart.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/constants.h"
#include "core/game_session.h"
#include "core/json_reader.h"
#include "core/leader_board_data.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/platformer/get_coin_image_zumbo.h"
#include "games/platformer/score_manager_zumbo.h"
#include "games/platformer/zumbo_best.h"
#include "games/platformer/zumbo_loading.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::zumbo {
namespace {

constexpr const char* kBoardPath = "/app/room/leaderboard/r1";

class BoardTest : public ::testing::Test {
 protected:
  // The members already exist when this body runs, so the server has its address to give. The
  // address, the empty board and the session have to be in place before a test loads a scene or
  // layout that reads them.
  BoardTest() {
    Constants::ip = server.BaseUrl();
    ZumboLeaderBoardData().Clear();
    Room room;
    room.id = "r1";
    GameSession::Begin(room, ParticipationMethod::KivoCoins);
  }
  ~BoardTest() override {
    ZumboLeaderBoardData().Clear();
    GameSession::End();
  }
  std::string Text(const std::string& path) {
    return h.Find(path)->GetComponent<ui::Label>()->text;
  }
  // Replaces the whole board, so rows of an earlier case cannot mix in, and sets the ranks once
  // the rows are there. A failed ASSERT here leaves just this helper; the calling test goes on.
  void Board(const std::string& answer) {
    ZumboLeaderBoardData().Clear();
    ASSERT_EQ(ZumboLeaderBoardData().AddPage(answer, true), LeaderBoardData::PageResult::Rows);
    ZumboLeaderBoardData().SetRanks();
  }
  // Declared before the harness, so it is destroyed after it and outlives the world that sends it
  // requests.
  test::ScriptedServer server;
  test::Harness h;
};

TEST_F(BoardTest, TheLobbyAsksOnceMoreForRowsReachingThePlayerAndKeepsTheHigherBest) {
  server.On(
      "GET", kBoardPath,
      {.body =
           R"({"leaderboard": [{"nickName": "ana", "score": 900}, {"nickName": "bo", "score": 800}],
                        "currentPlayerRank": {"rank": 5, "nickName": "me", "score": 100}})"});
  // A best still queued for this room beats the backend's; one for another room does not count.
  ASSERT_TRUE(ScoreQueue::Append("r1", R"({"details": {"highScore": 250}})"));
  ASSERT_TRUE(ScoreQueue::Append("r2", R"({"details": {"highScore": 999}})"));
  // This entry has a score but no highScore, so it must not count as a best; otherwise 5000 would
  // be shown instead of 250.
  ASSERT_TRUE(ScoreQueue::Append("r1", R"({"details": {"score": 5000, "currentLevel": 2}})"));
  ASSERT_TRUE(h.LoadScene("zumbo"));
  Object* loading = h.Find("Canvas/Loading");
  ASSERT_TRUE(h.WaitFor([&] { return !loading->activeSelf(); }));
  const auto asked = server.RequestsTo(kBoardPath);
  // Rank 5 lies beyond the two rows received, so a second request asks for five. The same two rows
  // come back, and there must be no third request.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].query, "page=0&size=10");
  EXPECT_EQ(asked[1].query, "page=0&size=5");
  EXPECT_EQ(h.Find("Canvas/Board/Rows")->childCount(), 2u);
  EXPECT_EQ(Text("Canvas/Board/Mine/Rank"), "5");
  // The larger of the backend's 100 and the 250 queued for this room.
  EXPECT_EQ(Text("Canvas/Board/Mine/Best"), "250");
  EXPECT_EQ(StoredBest("r1"), 250);
  EXPECT_EQ(StoredBest("r2"), 0) << "the stored best belongs to one room";
}

TEST_F(BoardTest, AFailedOrSilentLeaderboardOffersRetryAndBackInsteadOfLoadingForEver) {
  server.On("GET", kBoardPath, {.status = 500, .body = "{}"});
  ASSERT_TRUE(h.LoadScene("zumbo"));
  Object* loading = h.Find("Canvas/Loading");
  Object* failed = h.Find("Canvas/Loading/Failed");
  ASSERT_TRUE(h.WaitFor([&] { return failed->activeSelf(); }));
  // The failure notice sits inside the loading screen, so the screen has to stay up for the
  // buttons to be reachable.
  EXPECT_TRUE(loading->activeSelf());

  // No answer at all: the wait ends after its limit.
  server.On("GET", kBoardPath, {.hold = true});
  h.Find("Canvas/Loading/Failed/Retry")->GetComponent<ui::Button>()->Press();
  EXPECT_FALSE(failed->activeSelf());
  // The count includes the first, failed request. Waiting for the second makes sure the retry is
  // in flight before time is moved on.
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestsTo(kBoardPath).size() == 2; }));
  // Half a second past the component's own limit, so the test follows that limit if it changes.
  h.Advance(loading->GetComponent<zumboLoading>()->waitSeconds + 0.5);
  EXPECT_TRUE(failed->activeSelf());

  // An empty board without a player rank is still a valid answer: loading ends and the rank shows
  // as a dash.
  server.On("GET", kBoardPath, {.body = R"({"leaderboard": [], "currentPlayerRank": null})"});
  server.Release();
  h.Find("Canvas/Loading/Failed/Retry")->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(h.WaitFor([&] { return !loading->activeSelf(); }));
  EXPECT_EQ(Text("Canvas/Board/Mine/Rank"), "-");
}

// The run's score keeper with the rival panel's parts.
constexpr const char* kRun = R"({"roots": [
  {"name": "Score", "components": [{"type": "ScoreManagerZumbo", "scoreText": "@Panel/Group/Gap#Label",
    "nicknameText": "@Panel/Group/Name#Label", "rankText": "@Panel/Group/Rank#Label",
    "avatarIcon": "@Panel/Group/Avatar#Image", "canvasGroup": "@Panel/Group#CanvasGroup"}]},
  {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Group", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}], "children": [
      {"name": "Avatar", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Rank", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
      {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
      {"name": "Gap", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]}]})";

// Checks which row the panel shows as the score grows. Reaching a row's score is enough to move on
// to the next one above: at 100 points "cy" with 100 gives way to "bo", and the gap is 200 - 100.
// With the top row there is nothing further up, so a tie shows a gap of 0, and once ahead the
// panel shows the player's own name and score at rank 1.
TEST_F(BoardTest, TheRivalPanelShowsTheNextPlayerAboveUntilThePlayerLeads) {
  struct Step {
    // Coins add up over the steps of a case: 0, 10, 15 and 6 coins bring the first case to 0, 100,
    // 250 and 310 points.
    int coins;  // collected before the check, 10 points each
    const char* rank;
    const char* name;
    const char* gap;
  };
  struct Case {
    const char* name;
    const char* board;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"ranked 4 with no score",
       R"({"leaderboard": [{"nickName": "ana", "score": 300}, {"nickName": "bo", "score": 200},
           {"nickName": "cy", "score": 100}, {"nickName": "me", "score": 0}],
           "currentPlayerRank": {"rank": 4, "nickName": "me", "score": 0}})",
       {{0, "3", "cy", "100"},
        {10, "2", "bo", "100"},
        {15, "1", "ana", "50"},
        {6, "1", "me", "310"},
        {1, "1", "me", "320"}}},
      {"ranked 3 with a score: the own row first",
       R"({"leaderboard": [{"nickName": "ana", "score": 300}, {"nickName": "bo", "score": 200},
           {"nickName": "me", "score": 50}], "currentPlayerRank": {"rank": 3, "nickName": "me", "score": 50}})",
       {{0, "3", "me", "50"}, {5, "2", "bo", "150"}}},
      {"first, tied, then ahead",
       R"({"leaderboard": [{"nickName": "me", "score": 100}], "currentPlayerRank": {"rank": 1, "nickName": "me", "score": 100}})",
       {{0, "1", "me", "100"}, {10, "1", "me", "0"}, {1, "1", "me", "110"}}},
      {"ranked past the rows loaded: the nearest row above",
       R"({"leaderboard": [{"nickName": "ana", "score": 300}, {"nickName": "bo", "score": 200}],
           "currentPlayerRank": {"rank": 7, "nickName": "me", "score": 0}})",
       {{0, "2", "bo", "200"}, {20, "1", "ana", "100"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world, so the previous score keeper and panel are removed, and a frame
    // passes, before the same names are loaded again. Otherwise a lookup by name could find the
    // old objects.
    for (const char* root : {"Score", "Panel"})
      if (Object* o = h.Find(root)) h.world().Destroy(o);
    h.Frames(1);
    // The board is filled before the layout loads, because the panel has to show the right rival
    // before the first coin.
    Board(c.board);
    std::string error;
    ASSERT_NE(h.LoadLayout(kRun, &error), nullptr) << error;
    h.Frames(1);
    auto& score = *h.Find("Score")->GetComponent<ScoreManagerZumbo>();
    EXPECT_TRUE(h.Find("Panel/Group")->activeInHierarchy());
    for (const Step& s : c.steps) {
      // One coin at a time, as in play, so the score passes the rows in steps of 10 instead of
      // jumping over several.
      for (int i = 0; i < s.coins; ++i) score.AddCoin(1);
      SCOPED_TRACE(score.myScore);
      EXPECT_EQ(Text("Panel/Group/Rank"), s.rank);
      EXPECT_EQ(Text("Panel/Group/Name"), s.name);
      EXPECT_EQ(Text("Panel/Group/Gap"), s.gap);
    }
  }
}

TEST_F(BoardTest, AnUnrankedPlayerSeesNoPanelAndABestOfAnotherRoomIsNotThisRoomsBest) {
  Board(R"({"leaderboard": [{"nickName": "ana", "score": 300}], "currentPlayerRank": null})");
  h.store().SetInt(keys::kHighScore, 500);
  // The best and the room it belongs to are stored under separate keys. With "r2" here, the 500
  // must not become the old score of a run in "r1".
  h.store().SetString(keys::kHighScoreRoom, "r2");
  std::string error;
  ASSERT_NE(h.LoadLayout(kRun, &error), nullptr) << error;
  h.Frames(1);
  auto& score = *h.Find("Score")->GetComponent<ScoreManagerZumbo>();
  EXPECT_FALSE(h.Find("Panel")->activeSelf());
  EXPECT_EQ(score.oldScore, 0);
  score.AddGem(1);
  // One gem is worth 20. It becomes the best of "r1" although the stored number was 500, since
  // that one belonged to the other room.
  EXPECT_EQ(StoredBest("r1"), 20);
  EXPECT_FALSE(h.store().HasKey(keys::kCurrentScore));
}

// The coin's source gets its picture while the gem's request is held open, so one kind has to
// change and the other must not. Objects without a myCoinType go together as coins.
TEST_F(BoardTest, CollectiblesWearTheirDownloadedPictureOnlyOnceEverySourceOfTheirKindHasIt) {
  std::ifstream png(std::string(KIVO_ASSETS_DIR) + "/generated/sprites/zumbo_gem.png",
                    std::ios::binary);
  // The gem's picture is served as the coin's download, so the new picture differs from the
  // built-in coin. A file that did not open would give an empty string, which the next line
  // catches.
  const std::string bytes{std::istreambuf_iterator<char>(png), {}};
  ASSERT_FALSE(bytes.empty());
  server.On("GET", "/media/zumbo_coin.png", {.body = bytes, .contentType = "image/png"});
  server.On("GET", "/media/zumbo_gem.png", {.hold = true});
  std::string error;
  ASSERT_NE(h.LoadLayout(R"({"roots": [
    {"name": "Reader", "components": [{"type": "JsonReader"}]},
    {"name": "CoinDownloadedSprite", "components": [{"type": "SpriteRenderer", "sprite": "sprites/zumbo_coin.png"},
      {"type": "GetCoinImageZumbo", "imgUrl": "/media/zumbo_coin.png", "mySprite": "@.#SpriteRenderer"}]},
    {"name": "GemDownloadedSprite", "components": [{"type": "SpriteRenderer", "sprite": "sprites/zumbo_gem.png"},
      {"type": "GetCoinImageZumbo", "imgUrl": "/media/zumbo_gem.png", "mySprite": "@.#SpriteRenderer", "myCoinType": "gem"}]},
    {"name": "Coin", "components": [{"type": "SpriteRenderer", "sprite": "sprites/zumbo_coin.png"}, {"type": "CoinControllerZumbo"}]},
    {"name": "Gem", "components": [{"type": "SpriteRenderer", "sprite": "sprites/zumbo_gem.png"},
      {"type": "CoinControllerZumbo", "myCoinType": "gem"}]}]})",
                         &error),
            nullptr)
      << error;
  auto sprite = [&](const char* name) { return h.Find(name)->GetComponent<SpriteRenderer>(); };
  // Size and picture are noted before frames run, while both collectibles still have their
  // built-in sprites.
  const Vec2 coinSize = sprite("Coin")->NaturalSize();
  const auto builtInGem = sprite("Gem")->sprite.sprite;
  ASSERT_TRUE(h.WaitFor([&] {
    return h.Find("CoinDownloadedSprite")->GetComponent<GetCoinImageZumbo>()->isImageDownloaded;
  }));
  // Gives the coin time to take over the picture after its source reports the download.
  h.Frames(2);
  EXPECT_EQ(sprite("Coin")->sprite.sprite, sprite("CoinDownloadedSprite")->sprite.sprite);
  EXPECT_EQ(sprite("Coin")->size, coinSize) << "drawn at the built-in picture's size";
  // The gem's picture never came: the gem keeps its own.
  EXPECT_EQ(sprite("Gem")->sprite.sprite, builtInGem);
}

}  // namespace
}  // namespace kivo::zumbo
