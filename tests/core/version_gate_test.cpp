/*
 * Checks that the start-up version check stops a client older than the backend and lets the start
 * go on after the other outcomes. The first test feeds pairs of versions straight to the
 * comparison; the others load the Splash scene against a scripted server and watch the stage, the
 * log and the active scene. Answers are scripted before the scene opens, because opening it sends
 * the requests, and some are held so that the waiting state can be looked at first.
 */
#include <gtest/gtest.h>

#include "core/image_cache.h"
#include "core/splash_screen_manager.h"
#include "core/store_keys.h"
#include "core/version_manager.h"
#include "engine/platform/recording_platform.h"
#include "tests/core/core_fixture.h"

namespace kivo::test {
namespace {

using Verdict = VersionManager::Verdict;

TEST(VersionComparison, OnlyAnOlderClientIsStopped) {
  struct Case {
    const char* backend;
    const char* client;
    Verdict verdict;
  } cases[] = {
      {"1.2.3.4", "1.2.3.3", Verdict::UpdateRequired},
      {"1.2.3.4", "1.2.3.4", Verdict::GoOn},
      {"1.2.3.4", "1.2.4.0", Verdict::GoOn},
      {"2.0.0.0", "1.99.99.99", Verdict::UpdateRequired},
      // Two decimal places of room: 1.2.100.0 counts as 1.3.0.0.
      {"1.3.0.0", "1.2.100.0", Verdict::GoOn},
      {"1.3.0.1", "1.2.100.0", Verdict::UpdateRequired},
      // Parts after the fourth are ignored.
      {"1.2.3.4.9", "1.2.3.3", Verdict::UpdateRequired},
      {"1.2.3.4", "1.2.3.3.99", Verdict::UpdateRequired},
      // No decision: three parts, an empty part, signs, spaces, letters, no answer.
      {"1.2.3.4", "1.2.3", Verdict::GoOn},
      {"1.2.3", "1.0.0.0", Verdict::GoOn},
      {"1..3.4", "1.0.0.0", Verdict::GoOn},
      {"1.+2.3.4", "1.0.0.0", Verdict::GoOn},
      {"1.-2.3.4", "1.0.0.0", Verdict::GoOn},
      {" 2.0.0.0", "1.0.0.0", Verdict::GoOn},
      {"2.0.0.0\n", "1.0.0.0", Verdict::GoOn},
      {"2.0.0.x", "1.0.0.0", Verdict::GoOn},
      {"", "1.0.0.0", Verdict::GoOn},
      // Values beyond 64 bits are no version, whichever step overflows.
      {"99999999999999999999.0.0.0", "1.0.0.0", Verdict::GoOn},
      {"18446744073710.0.0.0", "1.0.0.0", Verdict::GoOn},
      {"18446744073.0.0.0", "1.0.0.0", Verdict::UpdateRequired},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VersionManager::Compare(c.backend, c.client), c.verdict)
        << c.backend << " against " << c.client;
  // 1'000'000 + 2 * 10'000 + 100 * 100 + 0: the third part carries into the second.
  EXPECT_EQ(VersionManager::ComparisonValue("1.2.100.0"), 1'030'000u);
  EXPECT_EQ(VersionManager::ComparisonValue("1.3.0.0"), 1'030'000u);
}

class VersionGateTest : public CoreTest {
 protected:
  VersionGateTest() {
    // Every picture is cached already: the routing is asked for at once, frame after frame.
    std::string error;
    // EXPECT, not ASSERT: a constructor does not allow the return that a failed ASSERT makes.
    EXPECT_TRUE(ImageCache::Write(ImageCache::Root() / "avatar", std::vector<uint8_t>{1}, error));
    server.On("GET", "/app/loading",
              {.body = R"({"avatarIcons": [")" + server.Url("/media/avatar.png") + "\"]}"});
  }
  void Open() {
    ASSERT_TRUE(h.LoadScene("Splash"));
    splash = h.world().FindObjectOfType<SplashScreenManager>();
    gate = h.world().FindObjectOfType<VersionManager>();
    ASSERT_NE(gate, nullptr);
  }
  // Empty while the start-up screen has led nowhere. The log is read first because a scene can be
  // named there before it becomes the active one; a test that opens Splash twice must clear the
  // log in between.
  std::string RoutedTo() {
    for (const char* scene : {"Auth", "Main"})
      if (h.log().Contains(std::string("Scene \"") + scene + "\"")) return scene;
    return h.world().activeSceneName() == "Splash" ? "" : h.world().activeSceneName();
  }
  // A panel that is missing counts as not shown, and so does one under an inactive parent.
  bool PanelShown() {
    Object* panel = h.world().Find("Canvas/UpdatePanel");
    return panel && panel->activeInHierarchy();
  }

  SplashScreenManager* splash = nullptr;
  VersionManager* gate = nullptr;
};

TEST_F(VersionGateTest, AnOlderClientStopsOnItsPanelForGood) {
  server.On("GET", "/app/version/android", {.body = "9.0.0.0", .contentType = "text/plain"});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return gate->verdict() != Verdict::Pending; }));
  EXPECT_EQ(gate->verdict(), Verdict::UpdateRequired);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(h.log().Contains("You need to update."));
  EXPECT_FALSE(server.RequestsTo("/app/version/android").at(0).Header("Authorization"));
  // Time enough for a late routing to show itself after the verdict.
  h.Advance(20);
  EXPECT_EQ(RoutedTo(), "");
  EXPECT_EQ(h.world().activeSceneName(), "Splash");
}

TEST_F(VersionGateTest, TheRoutingWaitsForTheGateAndGoesOnWithAnyOtherOutcome) {
  struct Case {
    ScriptedAnswer answer;
    const char* name;
  } cases[] = {
      {{.body = "1.0.0.0", .contentType = "text/plain"}, "the same version"},
      {{.body = "0.9.99.99", .contentType = "text/plain"}, "an older backend"},
      {{.body = "<html>", .contentType = "text/html"}, "no version"},
      {{.status = 503, .body = "down"}, "no answer"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case logged its Auth scene; left there, it would make RoutedTo() answer at
    // once.
    h.log().Clear();
    c.answer.hold = true;
    server.On("GET", "/app/version/android", c.answer);
    Open();
    // Once the pictures are all there (real transfers: waited for by the clock), the held
    // answer holds the routing however long it takes.
    ASSERT_TRUE(h.WaitFor([&] { return splash->stage() == SplashScreenManager::Stage::Version; }));
    h.Advance(3);
    EXPECT_EQ(RoutedTo(), "");
    EXPECT_EQ(splash->stage(), SplashScreenManager::Stage::Version);
    // Until here the stage could not leave Version, so the routing seen below follows from this
    // answer.
    server.Release();
    ASSERT_TRUE(h.WaitFor([&] { return RoutedTo() != ""; }));
    EXPECT_EQ(RoutedTo(), "Auth");
    EXPECT_FALSE(PanelShown());
    // The next case opens its start-up screen once this one has gone.
    ASSERT_TRUE(h.WaitFor([&] { return h.world().activeSceneName() == "Auth"; }));
  }
}

TEST_F(VersionGateTest, AGateWithoutAnswerGivesUpAndLetsTheStartGoOn) {
  server.On("GET", "/app/version/android", {.body = "9.0.0.0", .hold = true});
  Open();
  h.Advance(VersionManager::kAnswerSeconds + 6);
  ASSERT_TRUE(h.WaitFor([&] { return RoutedTo() != ""; }));
  EXPECT_EQ(RoutedTo(), "Auth");
  // Released only after the checks, or the answer could decide the outcome.
  server.Release();
}

TEST_F(VersionGateTest, TheStatusSaysWhatTheStartWaitsFor) {
  server.On("GET", "/app/version/android", {.body = "1.0.0.0", .hold = true});
  server.On("GET", "/app/loading", {.body = "{}", .hold = true});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 2; }));
  EXPECT_EQ(splash->stage(), SplashScreenManager::Stage::Connecting);
  EXPECT_EQ(splash->statusText->text, "Connecting to Kivo…");
  EXPECT_EQ(splash->sliderText->text, "00%");
  // The raw pointer dangles once the scene is replaced; the reference tells whether the screen
  // still exists and is tested before each later use of it.
  Ref<SplashScreenManager> alive(splash);
  // Only the picture list is let go. The version answer stays held, which keeps the start from
  // running through to the next scene.
  server.Release("/app/loading");
  ASSERT_TRUE(h.WaitFor(
      [&] { return !alive || splash->stage() != SplashScreenManager::Stage::Connecting; }));
  ASSERT_TRUE(alive);
  EXPECT_EQ(splash->stage(), SplashScreenManager::Stage::Pictures);
  server.Release();
}

TEST_F(VersionGateTest, ASignedInPlayerWhoStartsOfflineIsToldAndKeepsTheSignIn) {
  RecordingPlatform platform;
  // Set before Open(), so the start finds the network gone from its first frame.
  platform.reachability->reachable = false;
  h.store().SetString(keys::kToken, "kv1_token");
  h.store().SetString(keys::kClientId, "c1");
  server.On("GET", "/app/loading", {.status = 503, .body = "down"});
  Open();
  ASSERT_TRUE(
      h.WaitFor([&] { return splash->stage() == SplashScreenManager::Stage::Unreachable; }));
  EXPECT_EQ(splash->statusText->text, "Kivo cannot be reached for now…");
  h.Advance(16);
  ASSERT_TRUE(h.WaitFor([&] { return h.world().activeSceneName() == "Auth"; }));
  h.Frames(2);
  EXPECT_NE(h.world().Find("StartUnreachablePanel"), nullptr);
  EXPECT_EQ(h.store().GetString(keys::kToken), "kv1_token");
  // The stored token survives and no refresh was even tried, so being offline costs the player
  // nothing.
  EXPECT_TRUE(server.RequestsTo("/api/auth/refresh-token/CLIENT").empty());
}

}  // namespace
}  // namespace kivo::test
