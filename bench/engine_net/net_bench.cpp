// Transport figures on loopback: 300 parallel GETs of 50 KB from the scripted server through
// the world's HttpClient, driven as the app's frame loop drives it, against the floor of
// `curl --parallel --parallel-max 300` fetching the same addresses.
//
//   bench_net [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/runtime/world.h"
#include "tests/support/scripted_server.h"

namespace {

using Clock = std::chrono::steady_clock;
// FetchAll loops until this many answers have arrived, so the address list passed to it must hold
// exactly this many entries.
constexpr int kRequests = 300;
constexpr size_t kSize = 50 * 1024;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes its own copy to sort, so the caller's order is kept. The list must not be empty. With an
// even count it returns the upper of the two middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

enum class Pacing {
  Idle,   // between frames the loop sleeps on the transfers (a loading screen with nothing to draw)
  Fixed,  // 60 frames a second, the transfers advanced once a frame
};

// With several passes, totalMs and ok describe the last pass alone, while frames and maxPollMs run
// on over all of them.
struct Round {
  double totalMs = 0;
  int ok = 0;
  int frames = 0;
  double maxPollMs = 0;
};

// A fresh world (and so fresh connections) per round, as a cold start has.
Round FetchAll(const std::vector<std::string>& urls, Pacing pacing, int reuse = 1) {
  kivo::World world;
  auto& http = kivo::net::HttpClient::For(world);
  Round r;
  // The passes share one world and client, which is what lets a later pass find connections still
  // open.
  for (int pass = 0; pass < reuse; ++pass) {
    int done = 0;
    r.ok = 0;
    auto start = Clock::now();
    for (const auto& url : urls)
      http.Send({.url = url, .kind = kivo::net::HttpResultKind::Bytes},
                [&](const kivo::net::HttpResponse& res) {
                  // Failed answers count as done as well, so an error lowers ok and does not keep
                  // the loop waiting. The callback refers to locals of this pass, so the pass may
                  // not end before all answers are in.
                  ++done;
                  r.ok += res.ok && res.body.size() == kSize;
                });
    // Fixed pacing adds to this planned time and not to the current one, so sleep errors do not
    // pile up. After a frame that overruns, sleep_until returns at once until the schedule is
    // caught up.
    auto next = start;
    while (done < kRequests) {
      auto t0 = Clock::now();
      world.Step();
      // Measured before the optional trace below, so printing does not count towards the longest
      // step.
      r.maxPollMs = std::max(r.maxPollMs, Ms(Clock::now() - t0));
      if (std::getenv("KIVO_BENCH_FRAMES"))
        std::fprintf(stderr, "frame %d: %.2f ms, done %d\n", r.frames, Ms(Clock::now() - t0), done);
      ++r.frames;
      if (pacing == Pacing::Idle) {
        http.WaitForActivity(16);
      } else {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
    }
    // Overwritten on each pass, so a call with reuse 2 reports only the second, warm pass.
    r.totalMs = Ms(Clock::now() - start);
  }
  return r;
}

// Gives curl one url and output pair per address in a config file. A failing exit code is printed,
// but the time is still returned and enters the median.
double CurlFloor(const std::vector<std::string>& urls, const std::string& config) {
  std::ofstream out(config, std::ios::trunc);
  for (const auto& url : urls) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
  // Closing flushes the buffered lines, which must be on file before curl reads them.
  out.close();
  std::string cmd =
      "curl --silent --no-progress-meter --fail --parallel --parallel-max 300 --parallel-immediate "
      "--config " +
      config;
  auto start = Clock::now();
  int rc = std::system(cmd.c_str());
  double ms = Ms(Clock::now() - start);
  if (rc != 0) std::fprintf(stderr, "curl exited with %d\n", rc);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 in atoi and is raised to 1, so Median always has a value
  // to work on.
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  kivo::test::ScriptedServer server({.threads = kRequests + 64});
  server.OnPrefix("GET", "/media/", {.body = std::string(kSize, 'p'), .contentType = "image/png"});
  std::vector<std::string> urls;
  for (int i = 0; i < kRequests; ++i)
    urls.push_back(server.Url("/media/picture_" + std::to_string(i) + ".png"));
  // The port in the name keeps runs going on at the same time from overwriting each other's file.
  std::string config = "/tmp/kivo-bench-net-" + std::to_string(server.port()) + ".curlrc";

  std::vector<double> floor, idle, fixed, warm;
  int idleFrames = 0, fixedFrames = 0;
  double maxPoll = 0;
  bool allOk = true;
  for (int i = 0; i < rounds; ++i) {
    floor.push_back(CurlFloor(urls, config));
    Round a = FetchAll(urls, Pacing::Idle);
    Round b = FetchAll(urls, Pacing::Fixed);
    Round c = FetchAll(urls, Pacing::Idle, 2);  // second pass on kept-alive connections
    idle.push_back(a.totalMs);
    fixed.push_back(b.totalMs);
    warm.push_back(c.totalMs);
    // Frame counts are those of the last round, unlike the times, which are medians over all
    // rounds.
    idleFrames = a.frames;
    fixedFrames = b.frames;
    maxPoll = std::max({maxPoll, a.maxPollMs, b.maxPollMs});
    allOk = allOk && a.ok == kRequests && b.ok == kRequests && c.ok == kRequests;
  }
  std::remove(config.c_str());

  std::printf("%d parallel GETs of %zu bytes, median of %d rounds\n", kRequests, kSize, rounds);
  std::printf("  curl --parallel (floor, incl. process start): %7.1f ms\n", Median(floor));
  std::printf(
      "  HttpClient, idle frame loop, cold:            %7.1f ms  (%.2fx floor, %d frames)\n",
      Median(idle), Median(idle) / Median(floor), idleFrames);
  std::printf("  HttpClient, idle frame loop, kept alive:      %7.1f ms\n", Median(warm));
  std::printf("  HttpClient, 60 Hz frame loop, cold:           %7.1f ms  (%d frames)\n",
              Median(fixed), fixedFrames);
  std::printf("  longest frame step (poll + deliveries):       %7.2f ms\n", maxPoll);
  std::printf("  all answers complete: %s\n", allOk ? "yes" : "NO");
  return allOk ? 0 : 1;
}
