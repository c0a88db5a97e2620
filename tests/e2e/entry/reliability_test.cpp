// Exactly once under faults and kills: 50 score reports and 50 coin changes are queued in a
// signed-in player's store; the app is killed with SIGKILL at random moments 20 times and
// started again, while kivo-server fails 10 % of those requests before applying them and
// applies another 10 % and then drops the answer. At the end the queue is empty and the
// server has every report and every coin change once.
//
// Needs kivo-server's idempotency keys and its fault rules with a probability and an
// apply-then-drop mode (started with --dev).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/store/local_store.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace kivo::test {
namespace {

namespace fs = std::filesystem;
constexpr int kReports = 50;
constexpr int kCoinChanges = 50;
constexpr int kKills = 20;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(Reliability, EveryReportAndCoinChangeReachesTheServerOnceThroughKillsAndFaults) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("kivo-reliability-" + std::to_string(rd()));
  fs::create_directories(dir);
  DevServer server(dir, {"--dev"});
  ASSERT_FALSE(server.url().empty()) << ReadFile(dir / "server.log");
  httplib::Client client(server.url());
  auto login =
      client.Post("/api/auth/authenticate/CLIENT",
                  R"({"email":"demo@kivo.test","password":"kivo1234"})", "application/json");
  ASSERT_TRUE(login && login->status == 200);
  auto j = nlohmann::json::parse(login->body);
  std::string token = j["token"];
  httplib::Headers bearer{{"Authorization", "Bearer " + token}};
  auto before = nlohmann::json::parse(client.Get("/app/client", bearer)->body);
  auto progress = [&] {
    auto r = client.Get("/app/room/participant/r-001", bearer);
    return nlohmann::json::parse(r ? r->body : "{}", nullptr, false);
  };
  long long scoreBefore = progress().value("score", 0LL);

  // The items, queued as the quiz and the wallet queue them.
  fs::path data = dir / "data";
  long long scoreSum = 0;
  {
    LocalStore store(data.string());
    LocalStore::Install(&store);
    store.SetString(keys::kToken, token);
    store.SetString(keys::kClientId, j["client"].value("id", ""));
    store.SetString(keys::kEmail, "demo@kivo.test");
    store.SetInt(keys::kFirstTimeUser, 1);
    for (int i = 0; i < kReports; ++i) {
      scoreSum += 10 + i;
      ASSERT_TRUE(ScoreQueue::Append(
          "r-001",
          "{\"details\": {\"score\": " + std::to_string(10 + i) + ", \"currentLevel\": 1}}"));
    }
    for (int i = 0; i < kCoinChanges; ++i)
      CoinJournal::Append(
          "{\"fee\":1, \"paymentType\":\"KIVOCOIN\", \"operation\":\"add\", "
          "\"description\":\"reliability " +
          std::to_string(i) + "\"}");
    store.Save();
    LocalStore::Install(nullptr);
  }

  // 10 % fail before the route runs, 10 % apply and then lose their answer.
  nlohmann::json rules = nlohmann::json::array();
  for (const char* path : {"^/app/room/update-score/.*", "^/app/client/currency$"}) {
    rules.push_back({{"path", path}, {"method", "PUT"}, {"status", 503}, {"probability", 0.1}});
    rules.push_back(
        {{"path", path}, {"method", "PUT"}, {"applyThenDrop", true}, {"probability", 0.1}});
  }
  auto added =
      client.Post("/dev/faults", nlohmann::json{{"rules", rules}}.dump(), "application/json");
  ASSERT_TRUE(added && added->status == 200) << (added ? added->body : "no answer");

  std::vector<std::string> args{(BinDir() / "kivo").string(),
                                "--headless",
                                "--data-dir",
                                data.string(),
                                "--base-url",
                                server.url(),
                                "--scene",
                                "Splash"};
  std::mt19937 pick(rd());
  std::uniform_real_distribution<double> moment(1.0, 14.0);
  for (int kill = 0; kill < kKills; ++kill) {
    pid_t app = Spawn(args, dir / "app.log");
    ASSERT_GT(app, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment(pick)));
    ::kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
  }
  // A last run without faults, until both queues are empty on disk.
  client.Delete("/dev/faults");
  pid_t app = Spawn(args, dir / "app.log");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool empty = false;
  while (!empty && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The app holds its store open; the server says what arrived.
    auto history = client.Get("/app/historic?page=0&size=500", bearer);
    auto h = nlohmann::json::parse(history ? history->body : "[]", nullptr, false);
    int seen = 0;
    if (h.is_array())
      for (auto& m : h)
        if (m.value("description", "").rfind("reliability ", 0) == 0) ++seen;
    empty = seen >= kCoinChanges && progress().value("score", 0LL) >= scoreBefore + scoreSum;
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ::kill(app, SIGTERM);
  waitpid(app, nullptr, 0);

  // Exactly once: each coin change one movement, the score the sum of the reports.
  auto history = nlohmann::json::parse(client.Get("/app/historic?page=0&size=500", bearer)->body);
  std::map<std::string, int> movements;
  for (auto& m : history) movements[m.value("description", "")]++;
  for (int i = 0; i < kCoinChanges; ++i)
    EXPECT_EQ(movements["reliability " + std::to_string(i)], 1) << i;
  EXPECT_EQ(progress().value("score", 0LL), scoreBefore + scoreSum);
  auto after = nlohmann::json::parse(client.Get("/app/client", bearer)->body);
  EXPECT_EQ(after["balancePoint"].get<long long>(),
            before["balancePoint"].get<long long>() + kCoinChanges);
  LocalStore store(data.string());
  EXPECT_EQ(store.GetString(keys::kRoomIds), "");
  EXPECT_EQ(store.GetString(keys::kUserKivocoinsHistory), "");
  std::printf("reliability: %d kills, %d reports, %d coin changes, all once\n", kKills, kReports,
              kCoinChanges);
}

}  // namespace
}  // namespace kivo::test
