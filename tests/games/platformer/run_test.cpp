/*
 * Plays the platformer through a test harness, frame by frame, and checks scoring, pausing, replay
 * from a seed, the end of a run, the tutorial, sound and the sky. The fixture owns a harness with
 * its own world, input and store; a test loads a small JSON layout or a whole scene into it, steps
 * frames, then reads components and stored keys. Some state lives outside the harness: the layers,
 * the game session, the shared random generator and two static flags. The fixture therefore resets
 * the layers, session and flags around each test, and tests that depend on random choices seed the
 * generator before loading a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_session.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/layers.h"
#include "engine/runtime/random.h"
#include "games/platformer/follow_player_camera.h"
#include "games/platformer/level_property_zumbo.h"
#include "games/platformer/level_spawner_zumbo.h"
#include "games/platformer/movement_test.h"
#include "games/platformer/score_manager_zumbo.h"
#include "games/platformer/time_manager_zumbo.h"
#include "games/platformer/tutorial_manager_zumbo.h"
#include "games/platformer/win_manager_zumbo.h"
#include "games/platformer/zumbo_sound_manager.h"
#include "tests/support/harness.h"

namespace kivo::zumbo {
namespace {

// Fifty frames make one second, so 15 frames are 0.3 s, 60 are 1.2 s and 150 are 3 s in the tests
// below.
constexpr double kStep = 0.02;

class RunTest : public ::testing::Test {
 protected:
  // The layers are loaded again for each test because TearDown resets them. A fatal failure here
  // makes gtest skip the test body, so no test runs without its layers.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Layers::LoadFile(std::string(KIVO_ASSETS_DIR) + "/layers.json", error)) << error;
    // Both flags are static and would otherwise carry over from one test to the next in the same
    // process.
    TutorialManagerZumbo::isTutorial = false;
    WinManagerZumbo::showEndSession = false;
  }
  // Runs while h is still alive, because the harness is destroyed with the fixture afterwards.
  void TearDown() override {
    GameSession::End();
    Layers::Reset();
    TutorialManagerZumbo::isTutorial = false;
    WinManagerZumbo::showEndSession = false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) h->Step(kStep);
  }
  void Tap() { h->world().input().PointerDown(0, {720, 1000}); }
  void Release() { h->world().input().PointerUp(0, {720, 1000}); }
  LocalStore& store() { return h->store(); }

  // Held by pointer so that a test can swap in a fresh harness part way through. On such a swap
  // the new harness is built before the old one is destroyed.
  std::unique_ptr<test::Harness> h = std::make_unique<test::Harness>();
};

// Makes the same 90 points against two stored bests. 90 beats 50, so the best becomes 90 and no
// current score is left in the store; it does not beat 200, so the best stays and the 90 is kept
// under the current-score key.
TEST_F(RunTest, CoinsGemsAndRisingFramesMakeTheScoreAndTheBestFollowsIt) {
  struct Case {
    int storedBest;
    int expectedBest;
    bool currentKept;
  };
  // 3 coins, 1 gem and 40 frames of rising: 3 x 10 + 20 + 40.
  for (Case c : {Case{50, 90, false}, Case{200, 200, true}}) {
    SCOPED_TRACE(c.storedBest);
    h = std::make_unique<test::Harness>();
    Room room;
    room.id = "room-1";
    ASSERT_TRUE(GameSession::Begin(room, ParticipationMethod::KivoCoins));
    store().SetInt(keys::kHighScore, c.storedBest);
    // The best is stored together with the room it was made in. It names the room of the session
    // begun above, so both cases compare the new score with it.
    store().SetString(keys::kHighScoreRoom, "room-1");
    std::string error;
    ASSERT_NE(h->LoadLayout(R"({"name": "Score", "components": [{"type": "ScoreManagerZumbo"}]})",
                            &error),
              nullptr)
        << error;
    Frames(1);
    auto& score = *h->Find("Score")->GetComponent<ScoreManagerZumbo>();
    for (int i = 0; i < 3; ++i) score.AddCoin(1);
    score.AddGem(1);
    // Heights 1 to 40 earn one point each. The repeated call adds nothing, so the climb is worth
    // 40 and not 80.
    for (int m = 1; m <= 40; ++m) {
      score.SetScore(m);
      score.SetScore(m);  // a frame without rising scores nothing
    }
    EXPECT_EQ(score.myScore, 90);
    EXPECT_EQ(store().GetInt(keys::kHighScore), c.expectedBest);
    EXPECT_EQ(store().HasKey(keys::kCurrentScore), c.currentKept);
    if (c.currentKept) {
      EXPECT_EQ(store().GetInt(keys::kCurrentScore), 90);
    }
  }
}

// Pausing stops the world clock at once, while resuming leaves it at 0 until the countdown is
// over. The countdown cannot run on scaled time, which stands still meanwhile. Checks at 2.9 s and
// 3.1 s enclose the three-second mark.
TEST_F(RunTest, ResumingTakesThreeRealSecondsAndAPauseDuringTheCountdownHolds) {
  std::string error;
  ASSERT_NE(h->LoadLayout(R"({"roots": [
    {"name": "Pause", "components": [{"type": "TimeManagerZumbo",
      "countdownText": "@Pause/Box/Text#Label", "textObject": "@Pause/Box"}], "children": [
      {"name": "Box", "children": [{"name": "Text", "components": [{"type": "Label"}]}]}]}]})",
                          &error),
            nullptr)
      << error;
  Frames(1);
  auto& pause = *h->Find("Pause")->GetComponent<TimeManagerZumbo>();
  // The layout leaves the box active, so it is the component that has hidden it by the end of the
  // first frame.
  EXPECT_FALSE(h->Find("Pause/Box")->activeSelf());
  pause.PauseTime(true);
  EXPECT_EQ(h->world().time().timeScale, 0);
  pause.PauseTime(false);
  h->Advance(2.9, kStep);
  EXPECT_EQ(h->world().time().timeScale, 0) << "the countdown is three real seconds";
  EXPECT_TRUE(h->Find("Pause/Box")->activeSelf());
  h->Advance(0.2, kStep);
  EXPECT_EQ(h->world().time().timeScale, 1);
  EXPECT_FALSE(h->Find("Pause/Box")->activeSelf());

  pause.PauseTime(true);
  pause.PauseTime(false);
  h->Advance(1.5, kStep);
  // This pause comes 1.5 s into the countdown. Another 3 s then pass, 4.5 s after the resume, so a
  // countdown that was still running would have set the time scale back to 1.
  pause.PauseTime(true);
  h->Advance(3, kStep);
  EXPECT_EQ(h->world().time().timeScale, 0) << "the countdown's end undid a pause";
  EXPECT_TRUE(pause.paused);
}

// The hero's height every frame of a run with taps at fixed frames.
std::vector<std::string> Trace(uint64_t seed, std::vector<std::string>* tower = nullptr) {
  // The seed is set before the harness and the scene exist, so that random choices made while
  // loading come from it too.
  GameRandom::Shared().Seed(seed);
  // Each call builds its own harness, separate from the fixture's, so two traces share no world.
  test::Harness h;
  EXPECT_TRUE(h.LoadScene("zumbo1"));
  std::vector<std::string> trace;
  for (int f = 0; f < 400; ++f) {
    // The pointer goes down at frames 5, 42, 79 and so on up to 375, and up one frame later:
    // eleven taps in 400 frames.
    if (f % 37 == 5) h.world().input().PointerDown(0, {720, 1000});
    if (f % 37 == 6) h.world().input().PointerUp(0, {720, 1000});
    h.Step(kStep);
    Object* hero = h.Find("Hero");
    // A hero that is gone ends the trace early, so comparing two traces also compares how long the
    // hero lasted.
    if (!hero) break;
    // std::to_string writes six decimals, so equal traces mean equal positions to that precision,
    // in x as well as y.
    trace.push_back(std::to_string(hero->Position().x) + "," + std::to_string(hero->Position().y));
  }
  // The tower is read after the last frame, so it lists the chunks the spawner still holds then,
  // with empty entries skipped.
  if (tower)
    if (auto* spawner = h.world().FindObjectOfType<LevelSpawnerZumbo>())
      for (auto& chunk : spawner->spawnedLevels)
        if (chunk) tower->push_back(chunk->GetComponent<LevelPropertyZumbo>()->levelName);
  return trace;
}

TEST_F(RunTest, ASeedAndTapsReplayARunFrameByFrameAndAnotherSeedBuildsAnotherTower) {
  std::vector<std::string> towerA, towerB, towerC;
  auto a = Trace(11, &towerA);
  auto b = Trace(11, &towerB);
  EXPECT_EQ(a, b);
  EXPECT_EQ(towerA, towerB);
  std::vector<std::string> other;
  bool differs = false;
  // One differing tower is enough. A single other seed could pick the same chunks by chance, so
  // three are tried.
  for (uint64_t seed : {12, 13, 14}) {
    towerC.clear();
    Trace(seed, &towerC);
    differs = differs || towerC != towerA;
  }
  EXPECT_TRUE(differs);
}

TEST_F(RunTest, ARunEndsOnceQueuesItsBestForItsRoomAndTheLobbyShowsTheResults) {
  GameRandom::Shared().Seed(5);
  Room room;
  room.id = "room-7";
  ASSERT_TRUE(GameSession::Begin(room, ParticipationMethod::KivoCoins));
  store().SetString(keys::kEndSessionSceneName, "zumbo");
  store().SetInt(keys::kHighScore, 0);
  ASSERT_TRUE(h->LoadScene("zumbo1"));
  int loads = 0;
  // Added after the first scene is loaded, so the count starts at the scene change that ends the
  // run.
  h->world().AddSceneLoadedListener([&](const std::string&) { ++loads; });
  auto& hero = *h->Find("Hero")->GetComponent<MovementTest>();
  // Dead twice over: a deadly trigger and an enemy at once.
  std::string error;
  Vec2 at = hero.object().Position();
  ASSERT_NE(h->LoadLayout(R"({"roots": [
    {"name": "Spikes", "tag": "Dead", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]}]},
    {"name": "Cat", "tag": "Enemy", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]}]}]})",
                          &error),
            nullptr)
      << error;
  // Both 2 x 2 triggers are put on the hero's position before the next frame, so that the two
  // causes of death meet him together.
  h->Find("Spikes")->SetPosition(at);
  h->Find("Cat")->SetPosition(at);
  auto* score = h->world().FindObjectOfType<ScoreManagerZumbo>();
  // Two coins and one gem make 2 x 10 + 20 = 40, the best expected in the store and in the queued
  // report.
  score->AddCoin(2);
  score->AddGem(1);
  // Waits at most 300 frames, 6 s, for the scene change and stops as soon as it has happened.
  for (int i = 0; i < 300 && h->world().activeSceneName() != "zumbo"; ++i) Frames(1);
  EXPECT_EQ(h->world().activeSceneName(), "zumbo");
  // Runs on for 1.2 s so that a second ending, if there were one, would show up as another load.
  Frames(60);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(store().GetInt(keys::kYoyoCollected), 2);
  EXPECT_EQ(store().GetInt(keys::kGemsCollected), 1);
  EXPECT_EQ(store().GetString(keys::kMeterCount), "0");
  EXPECT_EQ(store().GetInt(keys::kHighScore), 40);
  EXPECT_TRUE(h->Find("Canvas/Results")->activeSelf());
  EXPECT_FALSE(WinManagerZumbo::showEndSession) << "the lobby consumes the results";
  // One report, kept in the durable queue until the backend has it.
  auto queued = ScoreQueue::Read();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].roomId, "room-7");
  EXPECT_EQ(queued[0].body, R"({"details": {"highScore": 40}})");
  GameSession::End();
}

TEST_F(RunTest, TheTutorialNeverEndsARunAndLeavingItClearsItsFlag) {
  ASSERT_TRUE(h->LoadScene("TutorialZumbo 1"));
  Frames(2);
  EXPECT_TRUE(TutorialManagerZumbo::isTutorial);
  auto& hero = *h->Find("Hero")->GetComponent<MovementTest>();
  std::string error;
  ASSERT_NE(h->LoadLayout(R"({"name": "Spikes", "tag": "Dead", "components": [
    {"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]}]})",
                          &error),
            nullptr)
      << error;
  h->Find("Spikes")->SetPosition(hero.object().Position());
  // The deadly trigger brings up the panel within 0.3 s, but the hero must stay playable: the
  // checks after the enemy cover that for 3 s more.
  Frames(15);
  EXPECT_TRUE(h->Find("Canvas/Panels/Panel3")->activeSelf()) << "the game-over panel";
  ASSERT_NE(h->LoadLayout(R"({"name": "Cat", "tag": "Enemy", "components": [
    {"type": "BoxCollider2D", "isTrigger": true, "size": [2, 2]}]})",
                          &error),
            nullptr)
      << error;
  h->Find("Cat")->SetPosition(hero.object().Position());
  Frames(150);
  EXPECT_FALSE(hero.dying());
  EXPECT_TRUE(hero.canInteract);
  EXPECT_EQ(h->world().activeSceneName(), "TutorialZumbo 1");
  // Left by another road than its buttons: a real run afterwards must end.
  ASSERT_TRUE(h->LoadScene("zumbo"));
  Frames(1);
  EXPECT_FALSE(TutorialManagerZumbo::isTutorial);
}

TEST_F(RunTest, SoundFollowsTheStoredSettingsAndLeavesOnTheMainScreen) {
  // For both settings a stored 1 means off, so the music starts at volume 0 and the toggle below
  // stores 0 as it raises it to 0.3.
  store().SetInt(keys::kMusicToggle, 1);
  store().SetInt(keys::kVibrationToggle, 1);
  ASSERT_TRUE(h->LoadScene("zumbo"));
  Frames(2);
  auto* sm = ZumboSoundManager::Get();
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(sm->musicSource->volume, 0);
  EXPECT_FALSE(sm->vibrationOn()) << "1 is what the toggle writes for off";
  sm->ToggleMusicMixer();
  EXPECT_FLOAT_EQ(sm->musicSource->volume, 0.3f);
  EXPECT_EQ(store().GetInt(keys::kMusicToggle), 0);
  sm->PlaySFX("no such sound");
  EXPECT_TRUE(h->log().Contains("sound not found"));
  // One manager across the platformer's scenes, none on the main screen.
  ASSERT_TRUE(h->LoadScene("zumbo1"));
  Frames(2);
  // Comparing the pointer shows that the same manager survived the scene change, not that a new
  // one took its place.
  EXPECT_EQ(ZumboSoundManager::Get(), sm);
  ASSERT_TRUE(h->LoadScene("Main"));
  Frames(2);
  EXPECT_EQ(ZumboSoundManager::Get(), nullptr);
}

TEST_F(RunTest, TheSkyGrowsOneTileAtATimeEdgeToEdge) {
  ASSERT_TRUE(h->LoadScene("zumbo1"));
  Frames(1);
  Object* sky = h->Find("Background/Sky");
  Object* hero = h->Find("Hero");
  // Counts by name prefix so that copies of the sky are included, and leaves out tiles that are
  // already being destroyed.
  auto skies = [&] {
    int n = 0;
    for (auto& c : h->Find("Background")->children())
      if (c->name().rfind("Sky", 0) == 0 && !c->IsDestroying()) ++n;
    return n;
  };
  // Puts the hero at the tile's height and then 5 below it, three times. The first visit may add a
  // copy and the later ones must not, which leaves the original and one copy.
  for (int pass = 0; pass < 3; ++pass) {
    hero->SetPosition({0, sky->Position().y});
    Frames(2);
    hero->SetPosition({0, sky->Position().y - 5});
    Frames(2);
  }
  EXPECT_EQ(skies(), 2) << "re-entering a tile copied it again";
  Object* copy = h->Find("Background")->children().back().get();
  // The newest child is the copy. It must sit 16 x 1.2 = 19.2 units above the original for the two
  // to meet without a gap or an overlap.
  EXPECT_NEAR(copy->Position().y - sky->Position().y, 16 * 1.2f, 1e-3);
}

}  // namespace
}  // namespace kivo::zumbo
