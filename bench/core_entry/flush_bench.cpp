// The score queue's flush on loopback: N reports queued for one room are sent to kivo-server
// by the connection manager, the frame loop running as the app runs it (60 frames a second)
// and as fast as the transfers allow. The time counts from the first pass to the empty queue
// saved on disk; figures for several N show whether it grows linearly.
//
//   bench_core_entry [N ...]        (default 250 500 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "core/internet_connection_manager.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/net/http_client.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path TempDir(const std::string& stem) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / (stem + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

// The demo player's token, through the same transport the app uses.
std::string SignIn(kivo::World& world, const std::string& url) {
  auto& http = kivo::net::HttpClient::For(world);
  std::string token;
  bool done = false;
  http.Send({.method = kivo::net::HttpMethod::Post,
             .url = url + "/api/auth/authenticate/CLIENT",
             .headers = {{"Content-Type", "application/json"}},
             .body = R"({"email":"demo@kivo.test","password":"kivo1234"})"},
            [&](const kivo::net::HttpResponse& r) {
              auto j = nlohmann::json::parse(r.body, nullptr, false);
              if (j.is_object()) token = j.value("token", "");
              done = true;
            });
  while (!done) {
    world.Step();
    http.WaitForActivity(5);
  }
  return token;
}

struct Result {
  double ms = 0;
  int frames = 0;
  bool emptied = false;
};

Result Flush(const std::string& url, int n, bool paced) {
  fs::path data = TempDir("kivo-bench-flush");
  Result r;
  {
    kivo::LocalStore store(data.string());
    kivo::LocalStore::Install(&store);
    kivo::Constants::ip = url;
    kivo::LogCapture quiet;
    kivo::World world;
    store.SetString(kivo::keys::kClientId, "000000000000000000000001");
    store.SetString(kivo::keys::kToken, SignIn(world, url));
    for (int i = 0; i < n; ++i)
      kivo::ScoreQueue::Append(
          "r-001", "{\"details\": {\"score\": " + std::to_string(i) + ", \"currentLevel\": 1}}");
    std::string error;
    auto tree = world.layouts().BuildFromText(
        R"({"roots": [{"name": "Net", "components": [{"type": "InternetConnectionManager",
            "loadingPanel": "@prefab:LoadingPanel"}]}]})",
        "bench", error);
    if (!tree) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return r;
    }
    world.layouts().Attach(std::move(*tree), nullptr);
    auto& http = kivo::net::HttpClient::For(world);
    Clock::time_point start{};
    bool started = false;
    auto next = Clock::now();
    const auto limit = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < limit) {
      world.Step();
      auto* manager = kivo::InternetConnectionManager::instance;
      if (!started && manager && manager->isSendingScores) {
        start = Clock::now();
        started = true;
      }
      if (started) ++r.frames;
      if (started && kivo::ScoreQueue::Empty() && !kivo::QueueRemovalsPending()) {
        r.emptied = true;
        break;
      }
      if (paced) {
        // The app's own pacing: the wait for the next frame is spent on the sockets.
        next += std::chrono::microseconds(16667);
        if (next > Clock::now())
          http.IdleUntil(next, [&world] { world.TakeAnswers(); });
        else
          next = Clock::now();
      } else {
        http.WaitForActivity(1);
      }
    }
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kivo::LocalStore::Install(nullptr);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {250, 500, 1000};
  const fs::path self = fs::canonical("/proc/self/exe").parent_path();
  setenv("KIVO_BIN_DIR", self.c_str(), 1);
  const fs::path serverDir = TempDir("kivo-bench-server");
  kivo::test::DevServer server(serverDir);
  if (server.url().empty()) {
    std::fprintf(stderr, "kivo-server did not start\n");
    return 1;
  }
  std::printf("%-8s %-10s %10s %8s %12s\n", "reports", "frames", "ms", "frames", "ms/report");
  for (bool paced : {true, false})
    for (int n : sizes) {
      Result r = Flush(server.url(), n, paced);
      std::printf("%-8d %-10s %10.1f %8d %12.3f%s\n", n, paced ? "60/s" : "free", r.ms, r.frames,
                  r.ms / n, r.emptied ? "" : "  (not emptied)");
    }
  return 0;
}
