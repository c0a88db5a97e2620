// Start-up figures of the start-up screen alone, in process, on loopback, release build, paced
// as the app paces its frames (60 a second, the wait between frames spent on the sockets):
// - cold start: the start-up screen fills an empty picture cache from kivo-server's seed
//   (and from a scripted server listing 300 pictures of 50 KB) until it routes, against the
//   floor of `curl --parallel` downloading the same files at the app's picture connection cap;
// - warm start: the start-up screen with every picture cached, from opening to routing; it
//   reads no picture (the screen only checks that each file is there).
// The whole process, exec to the sign-in screen, is bench/whole_process/run.py.
//
//   bench_core_startup [rounds]
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "core/image_cache.h"
#include "core/splash_screen_manager.h"
#include "engine/image/image_codec.h"
#include "engine/json/record.h"
#include "engine/net/http_client.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kivo::SplashScreenManager;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

fs::path TempDir(const std::string& stem) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / (stem + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

struct StartResult {
  double ms = 0;
  int frames = 0;
  float counted = 0;
  float total = 0;
  bool routed = false;
};

// One start of the app on a real clock: open the start-up screen, run frames until it routes.
StartResult RunStart(const std::string& baseUrl, const fs::path& cache) {
  fs::path data = TempDir("kivo-bench-data");
  StartResult r;
  {
    kivo::LocalStore store(data.string());
    kivo::LocalStore::Install(&store);
    kivo::Settings settings;
    settings.Set("imageCacheDir", cache.string());
    kivo::Settings::Install(settings);
    kivo::Platform::SetDataDir(data);
    kivo::Constants::ip = baseUrl;
    kivo::LogCapture log;
    kivo::World world;
    auto& http = kivo::net::HttpClient::For(world);
    auto routed = [&] {
      return log.Contains("Scene \"Auth\"") || world.activeSceneName() == "Auth";
    };
    const auto start = Clock::now();
    world.LoadSceneNow("Splash");
    auto* splash = world.FindObjectOfType<SplashScreenManager>();
    auto next = start;
    while (!routed() && Clock::now() - start < std::chrono::seconds(14)) {
      world.Step();
      ++r.frames;
      next += std::chrono::microseconds(16667);
      if (next > Clock::now())
        http.IdleUntil(next, [&world] { world.TakeAnswers(); });
      else
        next = Clock::now();
    }
    r.ms = Ms(Clock::now() - start);
    r.routed = routed();
    if (!r.routed && std::getenv("KIVO_BENCH_LOG"))
      for (const auto& line : log.Lines()) std::fprintf(stderr, "%s\n", line.text.c_str());
    if (splash) {
      r.counted = splash->progressImages;
      r.total = splash->totalImages;
    }
    kivo::LocalStore::Install(nullptr);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return r;
}

// The floor: curl fetching the same addresses, all at once, each into its own file.
double CurlFloor(const std::vector<std::string>& urls) {
  fs::path dir = TempDir("kivo-bench-curl");
  fs::path config = dir / "urls.cfg";
  {
    std::ofstream out(config);
    for (size_t i = 0; i < urls.size(); ++i)
      out << "url = \"" << urls[i] << "\"\noutput = \"" << (dir / std::to_string(i)).string()
          << "\"\n";
  }
  const std::string command = "curl --parallel --parallel-immediate --parallel-max " +
                              std::to_string(kivo::net::HttpLimits{}.maxPictureConnections) +
                              " -s -K " + config.string() + " > /dev/null 2>&1";
  const auto start = Clock::now();
  int rc = std::system(command.c_str());
  const double ms = Ms(Clock::now() - start);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc == 0 ? ms : -1;
}

void ClearCache(const fs::path& cache) {
  std::error_code ec;
  fs::remove_all(cache, ec);
  fs::create_directories(cache, ec);
}

void Report(const char* what, const std::vector<StartResult>& runs, size_t expected) {
  std::vector<double> ms;
  bool ok = true;
  int frames = 0;
  for (const auto& r : runs) {
    ms.push_back(r.ms);
    ok = ok && r.routed && r.counted == static_cast<float>(expected);
    frames = r.frames;
  }
  std::printf("%-44s median %8.1f ms  min %8.1f ms  (%d frames, %s)\n", what, Median(ms),
              *std::min_element(ms.begin(), ms.end()), frames,
              ok ? "all counted, routed" : "INCOMPLETE");
}

void ColdAndFloor(const char* label, const std::string& baseUrl,
                  const std::vector<std::string>& urls, int rounds) {
  fs::path cache = TempDir("kivo-bench-cache");
  std::vector<StartResult> fixed;
  std::vector<double> floor;
  for (int i = 0; i < rounds; ++i) {
    ClearCache(cache);
    fixed.push_back(RunStart(baseUrl, cache));
    floor.push_back(CurlFloor(urls));
  }
  std::printf("%s: %zu pictures\n", label, urls.size());
  Report("  cold start, 60 frames a second", fixed, urls.size());
  std::printf("  %-42s median %8.1f ms  min %8.1f ms\n", "curl --parallel floor", Median(floor),
              *std::min_element(floor.begin(), floor.end()));
  std::printf("  cold / floor (median)                      %.2f\n", Median([&] {
                                                                       std::vector<double> v;
                                                                       for (auto& r : fixed)
                                                                         v.push_back(r.ms);
                                                                       return v;
                                                                     }()) /
                                                                         Median(floor));
  std::error_code ec;
  fs::remove_all(cache, ec);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  kivo::log::SetConsoleEnabled(false);
  const fs::path binDir = fs::canonical("/proc/self/exe").parent_path();
  setenv("KIVO_BIN_DIR", binDir.c_str(), 1);

  // The seed of the development backend.
  const fs::path serverDir = TempDir("kivo-bench-server");
  kivo::test::DevServer server(serverDir);
  if (server.url().empty()) {
    std::fprintf(stderr, "kivo-server did not start from %s\n", binDir.c_str());
    return 1;
  }
  httplib::Client client(server.url());
  auto answer = client.Get("/app/loading");
  auto root = kivo::FromJson<SplashScreenManager::Root>(answer ? answer->body : "");
  if (!root) {
    std::fprintf(stderr, "no loading answer\n");
    return 1;
  }
  std::vector<std::string> seedUrls;
  for (const auto& fetch : SplashScreenManager::Fetches(*root)) seedUrls.push_back(fetch.url);
  ColdAndFloor("kivo-server seed", server.url(), seedUrls, rounds);

  // Warm starts over a full cache.
  {
    fs::path cache = TempDir("kivo-bench-cache");
    RunStart(server.url(), cache);
    std::vector<StartResult> warm;
    for (int i = 0; i < rounds * 2; ++i) warm.push_back(RunStart(server.url(), cache));
    Report("kivo-server seed, warm start to routing", warm, seedUrls.size());
    std::error_code ec;
    fs::remove_all(cache, ec);
  }

  // 300 distinct pictures of about 50 KB (noise, so PNG does not shrink it).
  {
    kivo::test::ScriptedServer pictures(kivo::test::ScriptedServer::Options{.threads = 400});
    std::mt19937 rng(7);
    kivo::ImageData noise = kivo::SolidImage(112, 112, 0, 0, 0);
    for (auto& b : noise.rgba) b = static_cast<uint8_t>(rng());
    auto png = kivo::EncodePng(noise);
    const std::string body(png->begin(), png->end());
    pictures.OnPrefix("GET", "/media/", {.body = body, .contentType = "image/png"});
    std::vector<std::string> urls;
    std::string ads;
    for (int i = 0; i < 300; ++i) {
      urls.push_back(pictures.Url("/media/p" + std::to_string(i) + ".png"));
      ads += (i ? ",\"" : "\"") + urls.back() + "\"";
    }
    pictures.On("GET", "/app/loading", {.body = "{\"ads\": [" + ads + "]}"});
    char label[64];
    std::snprintf(label, sizeof label, "scripted server, %zu KB each", body.size() / 1024);
    ColdAndFloor(label, pictures.BaseUrl(), urls, rounds);
  }
  server.Stop();
  std::error_code ec;
  fs::remove_all(serverDir, ec);
  return 0;
}
