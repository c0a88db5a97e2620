// The start-up screen against kivo-server with its seed: the first start fills the picture
// cache and routes; later starts download nothing, or route 15 s after opening when the
// server is gone.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include "core/constants.h"
#include "core/image_cache.h"
#include "core/splash_screen_manager.h"
#include "engine/image/image_codec.h"
#include "engine/json/record.h"
#include "engine/net/http_client.h"
#include "engine/platform/platform.h"
#include "engine/runtime/settings.h"
#include "tests/support/child_process.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("kivo-startup-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

// kivo-server with its seed in a folder of its own, removed when it goes.
class ServerProcess {
 public:
  ServerProcess() : dir_(TempDir()), server_(dir_) {}
  ~ServerProcess() {
    Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Stop() { server_.Stop(); }
  const std::string& url() const { return server_.url(); }

 private:
  fs::path dir_;
  DevServer server_;
};

// One start of the app: a new world and data folder over the shared picture cache.
class Start {
 public:
  explicit Start(const std::string& baseUrl) {
    Platform::SetDataDir(h.dataDir());
    Constants::ip = baseUrl;
    EXPECT_TRUE(h.LoadScene("Splash"));
    splash = h.world().FindObjectOfType<SplashScreenManager>();
    // The routing opens the next screen for real; the start-up screen stays so that the test
    // can read what it counted.
    if (splash) h.world().DontDestroyOnLoad(&splash->object());
    opened = h.world().time().unscaledTime;
  }
  ~Start() { Constants::ip.clear(); }

  std::string RoutedTo() {
    if (h.world().activeSceneName() != "Splash") return h.world().activeSceneName();
    for (const char* scene : {"Auth", "Main"})
      if (h.log().Contains(std::string("Scene \"") + scene + "\"")) return scene;
    return "";
  }
  // Frames until the routing starts, bounded in real time. The virtual clock follows the
  // real one (downloads take what they take), or, with FRAMES, moves 1/60 s a frame so that
  // waiting for the 15-second call costs no real 15 seconds.
  enum class Clock { Real, Frames };
  bool RunUntilRouted(Clock clock, double realSeconds = 60) {
    return h.WaitFor([&] { return !RoutedTo().empty(); }, realSeconds,
                     clock == Clock::Frames ? 1.0 / 60 : Harness::kFollowRealClock);
  }
  double Elapsed() { return h.world().time().unscaledTime - opened; }

  Harness h;
  SplashScreenManager* splash = nullptr;
  double opened = 0;
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : saved_(Settings::Current()), cache_(TempDir()) {
    Settings s;
    s.Set("imageCacheDir", cache_.string());
    Settings::Install(s);
  }
  ~StartupTest() override {
    Settings::Install(saved_);
    std::error_code ec;
    fs::remove_all(cache_, ec);
  }

  // Every picture the loading answer lists, by its file in the cache.
  std::vector<fs::path> ListedFiles() {
    httplib::Client client(server.url());
    auto answer = client.Get("/app/loading");
    EXPECT_TRUE(answer && answer->status == 200);
    auto root = FromJson<SplashScreenManager::Root>(answer ? answer->body : "");
    EXPECT_TRUE(root) << root.error;
    std::vector<fs::path> files;
    if (root)
      for (const auto& fetch : SplashScreenManager::Fetches(*root))
        files.push_back(*ImageCache::PathOf(fetch.folder, ImageCache::CacheName(fetch.url)));
    return files;
  }
  // Each file's identity: a rewrite gives a new inode and modification time.
  std::map<fs::path, std::pair<ino_t, fs::file_time_type>> Identities(
      const std::vector<fs::path>& files) {
    std::map<fs::path, std::pair<ino_t, fs::file_time_type>> out;
    for (const fs::path& p : files) {
      struct stat st {};
      stat(p.c_str(), &st);
      out[p] = {st.st_ino, fs::last_write_time(p)};
    }
    return out;
  }

  ServerProcess server;
  Settings saved_;
  fs::path cache_;
};

TEST_F(StartupTest, AFirstStartFillsTheCacheAndASecondStartDownloadsNothing) {
  ASSERT_FALSE(server.url().empty()) << "kivo-server did not start";
  const std::vector<fs::path> files = ListedFiles();
  ASSERT_GT(files.size(), 100u);
  {
    Start first(server.url());
    ASSERT_TRUE(first.RunUntilRouted(Start::Clock::Real));
    EXPECT_EQ(first.RoutedTo(), "Auth");
    EXPECT_EQ(first.splash->progressImages, static_cast<float>(files.size()));
    EXPECT_EQ(first.splash->totalImages, static_cast<float>(files.size()));
    EXPECT_LT(first.Elapsed(), SplashScreenManager::kRoutingDelaySeconds);
  }
  for (const fs::path& p : files) {
    std::string error;
    auto bytes = ImageCache::Read(p, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(ImageCache::IsPng(*bytes)) << p;
  }
  EXPECT_TRUE(ImageCache::Exists(cache_ / "RegularRoom" / "r-002" / "bb_sahel_woodad"));
  const auto before = Identities(files);

  // Pictures now fail on the server: a start that still routes at once took them all from
  // the cache.
  httplib::Client client(server.url());
  auto fault =
      client.Post("/dev/faults", R"({"path": "^/media/", "status": 500})", "application/json");
  ASSERT_TRUE(fault && fault->status == 200);
  Start second(server.url());
  ASSERT_TRUE(second.RunUntilRouted(Start::Clock::Real));
  EXPECT_EQ(second.RoutedTo(), "Auth");
  EXPECT_LT(second.Elapsed(), SplashScreenManager::kRoutingDelaySeconds);
  EXPECT_EQ(second.splash->percentage_progress, 100);
  EXPECT_FALSE(second.h.log().Contains(LogLevel::Error, "Error: "));
  EXPECT_EQ(Identities(files), before);
}

TEST_F(StartupTest, AStartWithTheServerStoppedRoutesAfterFifteenSeconds) {
  ASSERT_FALSE(server.url().empty()) << "kivo-server did not start";
  const std::string url = server.url();
  server.Stop();
  Start start(url);
  ASSERT_TRUE(start.RunUntilRouted(Start::Clock::Frames));
  EXPECT_EQ(start.RoutedTo(), "Auth");
  EXPECT_NEAR(start.Elapsed(), SplashScreenManager::kRoutingDelaySeconds, 0.05);
  EXPECT_EQ(start.splash->totalImages, 0);
  EXPECT_TRUE(start.h.log().Contains(LogLevel::Error, "Error: Failed to connect"));
}

}  // namespace
}  // namespace kivo::test
