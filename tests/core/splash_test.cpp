/*
 * Tests the start-up screen, from counting the pictures in the loading answer through caching them
 * and showing the progress to routing to Auth or Main. The first test calls the static counting
 * and listing functions on parsed JSON. The others load the Splash scene against a scripted
 * server, where held answers freeze the loading at a known point. What the first requests and the
 * routing need is set up before Open, except for answers added while the screen waits. Routing
 * follows either the last picture or a call 15 seconds after opening.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "core/image_cache.h"
#include "core/json_reader.h"
#include "core/splash_screen_manager.h"
#include "core/store_keys.h"
#include "engine/image/image_codec.h"
#include "engine/json/record.h"
#include "engine/render/offscreen.h"
#include "tests/core/core_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;
using Fetch = SplashScreenManager::Fetch;

TEST(SplashCounting, CountsAndFetchesEveryListInOrder) {
  // Member names are matched without regard to case; absent lists count as empty.
  auto root = FromJson<SplashScreenManager::Root>(R"({
    "AvatarIcons": ["h/av1.png"],
    "themes": ["h/th1.png"],
    "ads": ["h/ad1.png", "h/ad2.png"],
    "games": [{"id": "g1", "images": ["h/logo.png", "h/banner.png"]}],
    "regularRooms": [
      {"id": "quiz", "product": "h/p1.png", "partner": "h/pa1.png",
       "details": {"tvad": ["h/never.png"], "bonusLevel": "h/bonus.png"}},
      {"id": "plat", "product": "h/p2.png", "partner": "h/pa2.png",
       "details": {"vrec": ["h/v.png"], "woodad": ["h/w1.png", "h/w2.png"], "bonusLevel": null}},
      {"id": "tap", "product": "h/p3.png", "partner": "h/pa3.png"}
    ],
    "endlessRooms": [
      {"id": "e1", "product": "h/p4.png", "partner": "h/pa4.png",
       "details": {"carre": ["h/c.png"], "bonusLevel": "h/ignored.png"}}
    ]
  })");
  ASSERT_TRUE(root) << root.error;
  // ads 2, games 2, quiz 3, platformer 2 + 3, tap 2, endless 2 + 1, avatars 1, themes 1.
  EXPECT_EQ(SplashScreenManager::CountImages(*root), 19);
  // The second value is the folder below the cache root, empty for pictures outside a room's
  // detail lists. The order is fixed by the code and not by the JSON: woodad comes before vrec
  // although the answer names vrec first.
  const std::vector<Fetch> expected = {
      {"h/av1.png", ""},
      {"h/th1.png", ""},
      {"h/ad1.png", ""},
      {"h/ad2.png", ""},
      {"h/logo.png", ""},
      {"h/banner.png", ""},
      {"h/p1.png", ""},
      {"h/pa1.png", ""},
      {"h/bonus.png", ""},
      {"h/p2.png", ""},
      {"h/pa2.png", ""},
      {"h/w1.png", "RegularRoom/plat/"},
      {"h/w2.png", "RegularRoom/plat/"},
      {"h/v.png", "RegularRoom/plat/"},
      {"h/p3.png", ""},
      {"h/pa3.png", ""},
      {"h/p4.png", ""},
      {"h/pa4.png", ""},
      {"h/c.png", "EndlessRoom/e1/"},
  };
  EXPECT_EQ(SplashScreenManager::Fetches(*root), expected);
}

class SplashTest : public CoreTest {
 protected:
  // Opens the start-up screen; its Start runs with the first frame.
  SplashScreenManager* Open() {
    EXPECT_TRUE(h.LoadScene("Splash"));
    splash = h.world().FindObjectOfType<SplashScreenManager>();
    // Taken before the first frame is stepped, so Elapsed covers the screen's whole run.
    start = h.world().time().unscaledTime;
    return splash;
  }
  // The scene the routing asked for ("" while none): Auth and Main may not exist yet.
  std::string RoutedTo() {
    // A scene that does not exist leaves Splash active, so the log is searched for the name that
    // was asked for.
    if (h.world().activeSceneName() != "Splash") return h.world().activeSceneName();
    for (const char* scene : {"Auth", "Main"})
      if (h.log().Contains(std::string("Scene \"") + scene + "\"")) return scene;
    return "";
  }
  std::string Percent() { return splash->sliderText->text; }
  double Elapsed() { return h.world().time().unscaledTime - start; }

  SplashScreenManager* splash = nullptr;
  double start = 0;
};

TEST_F(SplashTest, AFirstStartFillsTheCacheShowsTheProgressAndRoutes) {
  const std::string png = PngPicture(), jpeg = JpegPicture();
  server.OnPrefix("GET", "/media/", {.body = png, .contentType = "image/png"});
  server.On("GET", "/media/ad.jpg", {.body = jpeg, .contentType = "image/jpeg"});
  // Held back so that the loading stops one picture short and the unfinished state can be
  // examined.
  server.On("GET", "/media/late.png", {.body = png, .contentType = "image/png", .hold = true});
  const std::string m = server.Url("/media/");
  // Nine fetches in all: the avatar twice, one ad, and three for each of the two rooms. With
  // late.png held, eight can finish.
  server.On("GET", "/app/loading",
            {.body = R"({"avatarIcons": [")" + m + R"(avatar.png", ")" + m + R"(avatar.png"],
    "ads": [")" + m + R"(ad.jpg"],
    "regularRooms": [{"id": "r1", "product": ")" +
                     m + R"(late.png", "partner": ")" + m + R"(partner.png",
                      "details": {"poster": [")" +
                     m + R"(poster.png"]}}],
    "endlessRooms": [{"id": "e1", "product": ")" +
                     m + R"(prize.png", "partner": ")" + m + R"(partner.png",
                      "details": {"tvad": [")" +
                     m + R"(poster.png"]}}]})"});
  Open();
  h.Step();
  EXPECT_EQ(Percent(), "00%");
  ASSERT_TRUE(h.WaitFor([&] { return splash->progressImages == 8; }));
  // The label is read after one more frame, so that it shows the new count. 8 / 9 is 0.889, shown
  // as 89%.
  h.Step();
  EXPECT_EQ(splash->totalImages, 9);
  EXPECT_EQ(Percent(), "89%");
  EXPECT_EQ(RoutedTo(), "");
  // The bar shows the progress: filled in the primary colour up to 89%, the track beyond.
  auto shot = RenderToImage(h.world(), 450, 800);
  ASSERT_TRUE(shot);
  if (const char* keep = std::getenv("KIVO_KEEP_SCREENSHOTS"))
    SavePng(*shot, std::string(keep) + "/splash.png");
  auto pixel = [&](float x, float y) {
    // Four bytes for each pixel, row after row; the fourth, alpha, is not compared.
    const uint8_t* p = &shot->rgba[(static_cast<int>(y) * shot->width + static_cast<int>(x)) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The bar is 1000 of 1440 reference units wide, centred, 580 units above the bottom.
  const float barY = 800 - 580 * 800 / 2560.0f, barLeft = 225 - 500 * 450 / 1440.0f;
  EXPECT_EQ(pixel(barLeft + 0.5f * 1000 * 450 / 1440, barY),
            (std::array<int, 3>{0x2F, 0xA8, 0x4F}));
  // At 0.97 of the width the point is x 371.9, right of where a fill of 8 / 9 ends, about x 346.5.
  EXPECT_EQ(pixel(barLeft + 0.97f * 1000 * 450 / 1440, barY),
            (std::array<int, 3>{0xD6, 0xDA, 0xE3}));
  server.Release();
  // The screen goes with the routing, so the last progress is read while it is there.
  Ref<SplashScreenManager> alive(splash);
  float lastPercentage = 0, lastBar = 0;
  ASSERT_TRUE(h.WaitFor([&] {
    if (alive) {
      lastPercentage = splash->percentage_progress;
      lastBar = splash->slider->value();
    }
    return RoutedTo() != "";
  }));
  EXPECT_EQ(RoutedTo(), "Auth");
  EXPECT_FLOAT_EQ(lastPercentage, 100);
  EXPECT_FLOAT_EQ(lastBar, 1);
  // Well under 15 seconds, so the finished loading caused the routing and not the timed call.
  EXPECT_LT(Elapsed(), 5);

  const fs::path root = ImageCache::Root();
  // File names drop the extension. The ad arrived as a JPEG and must still be stored as a PNG, and
  // one poster is stored in two room folders.
  for (fs::path p :
       {root / "avatar", root / "ad", root / "late", root / "partner", root / "prize",
        root / "RegularRoom" / "r1" / "poster", root / "EndlessRoom" / "e1" / "poster"}) {
    std::string error;
    auto bytes = ImageCache::Read(p, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(ImageCache::IsPng(*bytes)) << p;
  }
  // The same address twice in one start, into one file or into two: one download serves
  // every fetch, and each fetch counts.
  for (const char* picture : {"/media/avatar.png", "/media/partner.png", "/media/poster.png"})
    EXPECT_EQ(server.RequestsTo(picture).size(), 1u) << picture;
  EXPECT_FALSE(server.RequestsTo("/app/loading").at(0).Header("Authorization").has_value());
}

TEST_F(SplashTest, WithEveryPictureCachedTheProgressJumpsAndTheRoutingFollowsAtTheNextFrame) {
  // These three values form the stored sign-in that sends the routing to Main instead of Auth.
  h.store().SetString(keys::kToken, "kv1_token");
  h.store().SetString(keys::kClientId, "c1");
  h.store().SetString(keys::kEmail, "player@kivo.test");
  const std::string m = server.Url("/media/");
  std::string error;
  // One byte is no picture, so this also shows that a file counts as cached because it exists,
  // without being decoded.
  ASSERT_TRUE(ImageCache::Write(ImageCache::Root() / "avatar", std::vector<uint8_t>{1}, error));
  ASSERT_TRUE(ImageCache::Write(ImageCache::Root() / "RegularRoom" / "r1" / "poster",
                                std::vector<uint8_t>{1}, error));
  // Four fetches, all cached: avatar.png twice, avatar.jpg, which maps to the same file name once
  // the extension is dropped, and the room's poster.
  server.On("GET", "/app/loading",
            {.body = R"({"avatarIcons": [")" + m + R"(avatar.png"], "regularRooms": [{"id": "r1",
                "product": ")" +
                     m + R"(avatar.png", "partner": ")" + m + R"(avatar.jpg",
                "details": {"poster": [")" +
                     m + R"(poster.png"]}}]})",
             .hold = true});
  Open();
  // Waits until the request has reached the server, so that the release has an answer to let go.
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return splash->totalImages > 0; }));
  // The count reaches its end in the same frame in which the total becomes known, as nothing is
  // downloaded.
  EXPECT_EQ(splash->progressImages, 4);
  EXPECT_FLOAT_EQ(splash->percentage_progress, 100);
  EXPECT_EQ(RoutedTo(), "");
  // The routing starts at the next frame: the stored sign-in is validated, then Main opens.
  server.On("POST", "/api/auth/refresh-token/CLIENT", {.body = "Token is valid."});
  Ref<SplashScreenManager> alive(splash);
  h.Step();
  if (alive) {
    EXPECT_EQ(Percent(), "100%");
  }
  ASSERT_TRUE(h.WaitFor([&] { return RoutedTo() != ""; }));
  EXPECT_EQ(RoutedTo(), "Main");
  EXPECT_EQ(server.RequestsTo("/api/auth/refresh-token/CLIENT").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/media/avatar.png").size(), 0u);
}

// Starts that cannot complete: the routing waits for the 15-second call.
struct Stalled {
  // Used as the test's name, so it may hold only letters, digits and underscores.
  std::string name;
  int status;
  std::string answer;  // "MEDIA/" stands for the scripted server's picture folder
  std::string logLine;
};

// The fixture already derives from the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class SplashStallTest : public SplashTest, public ::testing::WithParamInterface<Stalled> {};

TEST_P(SplashStallTest, RoutesFifteenSecondsAfterTheScreenOpened) {
  const Stalled& c = GetParam();
  std::string answer = c.answer;
  // Replaces one mark at a time until none is left. The search heeds case, so the /media/ put in
  // does not match again and the loop ends.
  for (size_t at; (at = answer.find("MEDIA/")) != std::string::npos;)
    answer.replace(at, 6, server.Url("/media/"));
  server.On("GET", "/app/loading", {.status = c.status, .body = answer});
  server.On("GET", "/media/ok.png", {.body = PngPicture(), .contentType = "image/png"});
  // Sent with a good status but without its last 12 bytes, so the download succeeds and the
  // decoding fails.
  server.On("GET", "/media/cut.png",
            {.body = PngPicture().substr(0, PngPicture().size() - 12), .contentType = "image/png"});
  Open();
  Settle();
  // Elapsed takes off the time already used by settling, so the clock stands at 14.8 seconds here
  // and at 15.1 after the next step.
  h.Advance(14.8 - Elapsed());
  EXPECT_EQ(RoutedTo(), "");
  h.Advance(0.3);
  EXPECT_EQ(RoutedTo(), "Auth");
  if (!c.logLine.empty()) {
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.logLine)) << c.logLine;
  }
  // Nothing landed outside the cache folder, and only pictures that decode are cached.
  EXPECT_FALSE(fs::exists(ImageCache::Root().parent_path() / "escaped"));
  EXPECT_FALSE(fs::exists(ImageCache::Root() / "cut"));
}

// In each case the progress cannot complete: no answer arrives, one picture fails, or the total is
// zero. With gone.png, for example, it stops at one of two, and only the timed call is left to
// route.
INSTANTIATE_TEST_SUITE_P(
    Starts, SplashStallTest,
    ::testing::Values(
        Stalled{"NoLoadingAnswer", 500, "{}", "Error: HTTP/1.1 500 Internal Server Error"},
        Stalled{"PictureMissing", 200, R"({"ads": ["MEDIA/ok.png", "MEDIA/gone.png"]})",
                "Error: HTTP/1.1 404 Not Found"},
        Stalled{"PictureDoesNotDecode", 200, R"({"ads": ["MEDIA/ok.png", "MEDIA/cut.png"]})",
                "Error saving image cut: the picture does not decode"},
        Stalled{"NoPictures", 200, R"({"ads": []})", ""},
        Stalled{
            "UnusableRoomId", 200,
            R"({"ads": ["MEDIA/ok.png"], "endlessRooms": [{"id": "..", "product": "MEDIA/ok.png",
                    "partner": "MEDIA/ok.png", "details": {"tvad": ["MEDIA/escaped.png"]}}]})",
            "has no usable file name"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kivo::test
