/*
 * Loads small JSON scenes into a harness and checks the quiz's shop button, level screen, paged
 * leaderboard and effect sounds. The fixture points the game at a scripted server, which gives
 * canned answers and records the requests. Tests set the static state first (coins, the current
 * room, the game session) and load a scene after that, because the components read it as they
 * start. They then press buttons or start tasks and check objects, labels, the store and the
 * requests. Since the static state outlives a test, the fixture resets the coins and the current
 * room.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/game_session.h"
#include "core/store_keys.h"
#include "engine/ui/button.h"
#include "games/quiz/level_manager.h"
#include "games/quiz/power_up_button.h"
#include "games/quiz/power_ups.h"
#include "games/quiz/quizz_manager.h"
#include "games/quiz/sound_manager_brainko.h"
#include "rooms/money_manager.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::test {

namespace {

// A shop with one power-up at 40 coins. The owned mark and the no-money message start inactive, so
// a test that finds them active knows the button turned them on.
constexpr std::string_view kShopScene = R"({"roots": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "NoMoney", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "Fifty", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@.#myButtonPropreties", "op": "BuyPowerUp"}]},
      {"type": "myButtonPropreties", "BonusName": "Fifty/Fifty", "BonusCost": 40,
       "ClaimedSprite": "@./Owned", "myCostText": "@./Cost#Label", "noMoneyText": "@Canvas/NoMoney"}],
     "children": [
      {"name": "Owned", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "Cost", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]}]})";

// Three regular levels and a partner level. The level buttons and the no-levels message start
// active, so a test that finds one inactive knows the level screen hid it. L1 gives no level
// number, and the tests expect it to act as level 1.
constexpr std::string_view kLevelsScene = R"({"roots": [
  {"name": "Levels", "components": [{"type": "LevelManager",
    "levels": ["@Canvas/L1#Level", "@Canvas/L2#Level", "@Canvas/L3#Level"],
    "partnerLevel": "@Canvas/P#Level", "noLevelsFeedback": "@Canvas/NoLevelFeedback",
    "currentScoreText": "@Canvas/Score#Label", "highScoreText": "@Canvas/Best#Label"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "NoLevelFeedback", "components": [{"type": "RectTransform"}]},
    {"name": "Score", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Best", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "L1", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
      {"type": "Level", "myButton": "@.#Button"}]},
    {"name": "L2", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
      {"type": "Level", "level": 2, "myButton": "@.#Button"}]},
    {"name": "L3", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
      {"type": "Level", "level": 3, "myButton": "@.#Button"}]},
    {"name": "P", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
      {"type": "Level", "isPartnerLevel": true, "myButton": "@.#Button"}]}]}]})";

// A scrolling leaderboard with pages of two rows, and a pinned row outside the scroll area that
// stands in for the player's own. The content hangs from the top of a viewport 1000 high, so
// raising its y scrolls the rows up and out.
constexpr std::string_view kLeaderboardScene = R"({"roots": [
  {"name": "Levels", "components": [{"type": "LevelManager",
    "leaderboardTemplate": "@prefab:QuizLeaderRow", "layoutGroup": "@Canvas/Scroll/Viewport/Content",
    "userPlaceHolder": "@Canvas/Pinned", "myPaginationSystem": "@Canvas/Scroll#PaginationSystem"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Scroll", "components": [{"type": "RectTransform"},
      {"type": "ScrollRect", "content": "@./Viewport/Content", "viewport": "@./Viewport#RectTransform", "horizontal": false},
      {"type": "PaginationSystem", "myScroll": "@.#ScrollRect", "content": "@./Viewport/Content",
       "isLeaderboard": true, "myLeaderboardManager": "@Levels#LevelManager", "paginationSize": 2}],
     "children": [{"name": "Viewport", "components": [{"type": "RectTransform", "sizeDelta": [900, 1000]}], "children": [
       {"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 600]},
        {"type": "VerticalLayoutGroup"}]}]}]},
    {"name": "Pinned", "prefab": "QuizLeaderRow"}]}]})";

// The server is declared before the harness and so is destroyed after it: while the harness shuts
// down, the server is still there.
class LevelScreenTest : public ::testing::Test {
 protected:
  LevelScreenTest() {
    // Set before a scene is loaded, so that the first request already goes to the scripted server.
    Constants::ip = server.BaseUrl();
    MoneyManager::ResetRunState();
  }
  ~LevelScreenTest() override {
    MoneyManager::ResetRunState();
    // The current room is a static shared pointer. Left set, it would give the next test a room it
    // did not ask for.
    QuizzManager::currentRoom.reset();
  }
  // A layout that fails to load ends this helper and marks the test as failed, but the test itself
  // runs on from the call. The two frames let the components start and lay themselves out before
  // anything is checked.
  void Load(std::string_view scene) {
    std::string error;
    ASSERT_NE(h.LoadLayout(scene, &error), nullptr) << error;
    h.Frames(2);
  }
  ScriptedServer server;
  Harness h;
};

}  // namespace

TEST_F(LevelScreenTest, BuyingWithExactlyThePriceMarksItOwnedAndTooFewCoinsSaySoForAWhile) {
  // One coin short of the price of 40, the nearest amount that must be refused.
  MoneyManager::coins = 39;
  Load(kShopScene);
  auto* buy = h.Find("Canvas/Fifty")->GetComponent<ui::Button>();
  EXPECT_EQ(h.Find("Canvas/Fifty/Cost")->GetComponent<ui::Label>()->text, "40");
  buy->Press();
  EXPECT_TRUE(h.Find("Canvas/NoMoney")->activeSelf());
  EXPECT_FALSE(PowerUpOwnership::Owned(h.store(), "Fifty/Fifty"));
  // The message has to be gone after 3.1 s without another press.
  h.Advance(3.1);
  EXPECT_FALSE(h.Find("Canvas/NoMoney")->activeSelf());

  MoneyManager::coins = 40;
  buy->Press();
  EXPECT_EQ(MoneyManager::coins, 0);
  EXPECT_TRUE(PowerUpOwnership::Owned(h.store(), "Fifty/Fifty"));
  EXPECT_TRUE(h.Find("Canvas/Fifty/Owned")->activeSelf());
  buy->Press();  // owned: nothing more is spent
  EXPECT_EQ(MoneyManager::coins, 0);
}

TEST_F(LevelScreenTest, TheLevelScreenShowsTheRoomOfTheQuiz) {
  auto room = std::make_shared<RoomWithScoreData>();
  room->id = "r1";
  room->isPlayed = true;
  room->partnerId = "p1";
  // The room stands at level 2 with a score of 300, a lower stored best of 120 and no bonus level
  // left. Level 1 must therefore show as played, level 2 as open, level 3 and the partner level as
  // locked, and the best as 300.
  room->scoreData = ScoreData{2, 300, 120, 0};
  QuizzManager::currentRoom = room;
  GameSession::Begin(*room, ParticipationMethod::KivoCoins);
  Load(kLevelsScene);
  EXPECT_FALSE(h.Find("Canvas/NoLevelFeedback")->activeSelf());
  auto level = [&](const char* name) { return h.Find(name)->GetComponent<Level>(); };
  EXPECT_TRUE(level("Canvas/L1")->alreadyPlayed);
  EXPECT_FALSE(level("Canvas/L2")->isLocked);
  EXPECT_TRUE(level("Canvas/L3")->isLocked);
  EXPECT_FALSE(level("Canvas/L3")->alreadyPlayed);
  EXPECT_TRUE(level("Canvas/P")->isLocked);  // the partner level is used
  EXPECT_FALSE(h.Find("Canvas/L3")->GetComponent<ui::Button>()->interactable);
  // The best score is never shown below the room's score.
  EXPECT_EQ(h.Find("Canvas/Score")->GetComponent<ui::Label>()->text, "300");
  EXPECT_EQ(h.Find("Canvas/Best")->GetComponent<ui::Label>()->text, "300");
  // Pressing the open level chooses it and opens the quiz.
  h.Find("Canvas/L2")->GetComponent<ui::Button>()->Press();
  EXPECT_EQ(QuizzManager::myLevel, 2);
}

// Follows three fetches: a full page, a page holding the player's own row, and an empty one. Each
// server.On for the same path changes what the next fetch gets.
TEST_F(LevelScreenTest, TheLeaderboardPagesFromZeroAndAnEmptyPageEndsPagingKeepingTheRows) {
  auto room = std::make_shared<RoomWithScoreData>();
  room->id = "r1";
  room->isPlayed = true;
  room->scoreData = ScoreData{2, 10, 10, 0};
  QuizzManager::currentRoom = room;
  GameSession::Begin(*room, ParticipationMethod::KivoCoins);
  const std::string path = "/app/room/leaderboard/r1";
  server.On(
      "GET", path,
      {.body = R"({"leaderboard": [{"nickName": "a", "score": 9}, {"nickName": "b", "score": 8}],
      "currentPlayerRank": {"rank": 3, "nickName": "me", "score": 5}})"});
  Load(kLeaderboardScene);
  auto* content = h.Find("Canvas/Scroll/Viewport/Content");
  // The rows come with the server's answer, so the test waits for them and does not count frames.
  ASSERT_TRUE(h.WaitFor([&] { return content->childCount() == 2; }));
  EXPECT_EQ(server.RequestsTo(path)[0].query, "page=0&size=2");
  // The player's row is not loaded yet: pinned.
  EXPECT_TRUE(h.Find("Canvas/Pinned")->activeSelf());

  auto* levels = h.Find("Levels")->GetComponent<LevelManager>();
  auto* paging = h.Find("Canvas/Scroll")->GetComponent<PaginationSystem>();
  // pageNumber is the page to ask for next: 1 once page 0 has arrived, as the second query below
  // confirms.
  EXPECT_EQ(paging->pageNumber, 1);
  server.On(
      "GET", path,
      {.body = R"({"leaderboard": [{"nickName": "me", "score": 5}], "currentPlayerRank": null})"});
  levels->StartTask(levels->FetchNextPage(*paging));
  ASSERT_TRUE(h.WaitFor([&] { return paging->pageNumber == 2; }));
  h.Frames(2);
  // New rows are added after the old ones: two from the first page and one from the second.
  EXPECT_EQ(content->childCount(), 3u);
  EXPECT_EQ(server.RequestsTo(path).back().query, "page=1&size=2");
  EXPECT_FALSE(h.Find("Canvas/Pinned")->activeSelf());  // the own row is in view
  // Scrolled out of the viewport, the own row is stood in for by the pinned row again.
  content->GetComponent<ui::RectTransform>()->anchoredPosition.y = 5000;
  // An offset of 5000 is far more than the viewport's height, so no row is left in view. The
  // frames let the screen notice the move.
  h.Frames(2);
  EXPECT_TRUE(h.Find("Canvas/Pinned")->activeSelf());
  content->GetComponent<ui::RectTransform>()->anchoredPosition.y = 0;
  h.Frames(2);
  EXPECT_FALSE(h.Find("Canvas/Pinned")->activeSelf());

  server.On("GET", path, {.body = R"({"leaderboard": [], "currentPlayerRank": null})"});
  levels->StartTask(levels->FetchNextPage(*paging));
  // An empty page switches paging off, while the three rows and the data behind them must stay.
  ASSERT_TRUE(h.WaitFor([&] { return paging->switchedOff(); }));
  h.Frames(2);
  EXPECT_EQ(content->childCount(), 3u);
  EXPECT_EQ(LevelManager::myLeaderboardData().usersData.size(), 3u);
}

TEST_F(LevelScreenTest, WithoutASessionTheScreenStaysEmptyWithoutACrash) {
  // Both the session and the stored room id are removed, so that neither can supply a room to
  // show.
  GameSession::End();
  h.store().DeleteKey(keys::kRoomId);
  Load(kLevelsScene);
  EXPECT_TRUE(h.log().Contains("The level screen has no room to show"));
  EXPECT_FALSE(h.Find("Canvas/L1")->activeSelf());
}

TEST_F(LevelScreenTest, ARoomJustPaidForThatNoListHoldsOpensAtLevelOne) {
  Room paid;
  paid.id = "new-room";
  GameSession::Begin(paid, ParticipationMethod::KivoCoins);
  Load(kLevelsScene);
  auto* levels = h.Find("Levels")->GetComponent<LevelManager>();
  ASSERT_NE(levels->room(), nullptr);
  EXPECT_EQ(levels->room()->id, "new-room");
  EXPECT_FALSE(h.Find("Canvas/L1")->GetComponent<Level>()->isLocked);
  EXPECT_TRUE(h.Find("Canvas/L2")->GetComponent<Level>()->isLocked);
  // The screen made a room for the session itself and must publish that same object, since the
  // quiz reads the current room from here.
  EXPECT_EQ(QuizzManager::currentRoom.get(), levels->room());
}

}  // namespace kivo::test

namespace kivo::test {

// Runs once with the setting at 0 and once at 1. For this key 1 means on, unlike the platformer's
// music and vibration settings, where 1 is off.
TEST(SoundManagerBrainkoTest, EffectsOffSilenceEveryEffectTheScoreIncluded) {
  Harness h;
  for (int sfx : {0, 1}) {
    h.store().SetInt(keys::kSfxToggle, sfx);
    std::string error;
    Object* root = h.LoadLayout(
        R"({"name": "Sound", "prefab": "SoundManagerBrainko", "components": [{"type": "SoundManagerBrainko"}]})",
        &error);
    ASSERT_NE(root, nullptr) << error;
    h.Frames(1);
    auto* sound = root->GetComponent<SoundManagerBrainko>();
    ASSERT_EQ(SoundManagerBrainko::instance, sound);
    sound->PlayScoreSound();
    sound->PlayCorrectAnswerSound();
    // The two sounds play on separate sources, so both are checked: one that ignored the setting
    // would be heard in the pass with 0.
    EXPECT_EQ(root->Find("Sfx2")->GetComponent<AudioSource>()->isPlaying(), sfx == 1) << sfx;
    EXPECT_EQ(root->Find("Sfx")->GetComponent<AudioSource>()->isPlaying(), sfx == 1) << sfx;
    // The old manager has to be gone before the next pass loads its own, because instance must
    // then point to the new one.
    h.world().Destroy(root);
    h.Frames(1);
  }
}

}  // namespace kivo::test
