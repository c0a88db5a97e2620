// Whole-server figures on loopback: 300 picture downloads started at once (one connection
// each, as the client's start-up does) and 1,000 score reports.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "server/server.h"

namespace {

using Clock = std::chrono::steady_clock;

// The double representation keeps fractions: 1,500 microseconds give 1.5, not 1.
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
  kivo::server::Options options;
  options.seed = true;
  options.fastHash = true;
  options.quiet = true;
  kivo::server::Server server(options);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "server: %s\n", error.c_str());
    return 1;
  }
  int port = server.Port();
  // One download before the timed rounds proves that the picture is served; without it the run
  // ends here.
  httplib::Client warm("127.0.0.1", port);
  auto picture = warm.Get("/media/avatar_1.png");
  if (!picture || picture->status != 200) return 1;
  std::printf("picture: %zu bytes\n", picture->body.size());

  for (int round = 0; round < 3; ++round) {
    const int kDownloads = 300;
    std::atomic<int> ok{0};
    std::atomic<size_t> bytes{0};
    // Sized up front so that each thread writes only its own slot and needs no lock; the slots are
    // read after the joins.
    std::vector<double> latency(kDownloads);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    for (int i = 0; i < kDownloads; ++i) {
      // i is captured by value because the loop changes it while threads run. The other locals are
      // captured by reference and outlive the threads, which are joined within the round.
      threads.emplace_back([&, i] {
        auto t0 = Clock::now();
        httplib::Client c("127.0.0.1", port);
        auto r = c.Get("/media/avatar_1.png");
        // A failed request adds nothing to ok or bytes, but its time still counts in the
        // latencies.
        if (r && r->status == 200) ok++, bytes += r->body.size();
        latency[i] = Ms(Clock::now() - t0);
      });
    }
    for (auto& t : threads) t.join();
    double total = Ms(Clock::now() - start);
    std::sort(latency.begin(), latency.end());
    // The percentiles are fixed positions in the sorted list of 300: 150 for the median, 296 for
    // p99 (0.99 x 299 is about 296) and 299 for the maximum. They must change along with
    // kDownloads.
    std::printf(
        "300 parallel picture GETs: %d ok, %.1f MB, %.1f ms total, p50 %.1f ms, p99 %.1f ms, max "
        "%.1f ms\n",
        ok.load(), bytes.load() / 1e6, total, latency[150], latency[296], latency[299]);
  }

  httplib::Client login("127.0.0.1", port);
  auto auth = login.Post("/api/auth/authenticate/CLIENT",
                         R"({"email":"demo@kivo.test","password":"kivo1234"})", "application/json");
  std::string token = nlohmann::json::parse(auth->body)["token"];
  // A flushed offline queue: every report with its own key, as the client sends them; then
  // the same reports again (the replay after a lost answer), each answered from its record.
  const int kReports = 1000, kClients = 8;
  for (const char* pass : {"first", "repeat"}) {
    std::atomic<int> ok{0};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
      threads.emplace_back([&, c] {
        // One client per thread, kept for all its reports, so that they can share a connection.
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);  // as libcurl does by default
        // 1,000 / 8 gives 125 reports per client with no remainder. Another pair of numbers must
        // divide evenly too, or fewer reports are sent than the rate below assumes.
        for (int i = 0; i < kReports / kClients; ++i) {
          char key[33];
          // The key depends only on c and i, so the second pass repeats the first one's keys. Two
          // 16-digit hex numbers fill 32 characters, and the 33rd holds the terminator.
          std::snprintf(key, sizeof key, "%016x%016x", c + 1, i + 1);
          httplib::Headers h{{"Authorization", "Bearer " + token}, {"Idempotency-Key", key}};
          auto r =
              client.Put("/app/room/update-score/r-001", h,
                         R"({"details": {"score": 10, "currentLevel": 2}})", "application/json");
          if (r && r->status == 200) ok++;
        }
      });
    }
    for (auto& t : threads) t.join();
    double total = Ms(Clock::now() - start);
    // The rate divides all reports sent, not just the successful ones, by the seconds taken: 1,000
    // in 500 ms gives 2,000 per second.
    std::printf(
        "1000 keyed score reports, %s pass (8 keep-alive clients): %d ok, %.1f ms total, %.0f "
        "reports/s\n",
        pass, ok.load(), total, kReports / (total / 1000));
  }
  server.Stop();
  return 0;
}
