// Exactly once under faults and kills: 50 score reports and 50 coin changes are queued in a
// signed-in player's store; the app is killed with SIGKILL at random moments 20 times and
// started again, while kivo-server fails 10 % of those requests before applying them and
// applies another 10 % and then drops the answer. At the end the server's ledger holds every
// report and every coin change once, applied, the room's total and the balance moved by
// exactly their sum, and the queues are empty.
//
// The reports go to the tap game's room: its reports add up, so each one applies. (A quiz room
// takes one report per level and answers the others as ignored, which would say nothing about
// delivery.)
//
// Needs kivo-server's idempotency keys, its fault rules with a probability and the
// apply-then-drop mode, and its ledger (/dev/ledger and /dev/idempotency, with --dev).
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
#include <set>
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
  const std::string clientId = j["client"].value("id", "");
  // Every execution of a score or journal route that committed, by key, with its outcomes
  // ("applied", "ignored", "refused"): a report that arrived but did not apply is told apart
  // from one that never arrived.
  auto ledger = [&](const std::string& kind) {
    auto r = client.Get(("/dev/ledger?clientId=" + clientId + "&kind=" + kind).c_str());
    auto list = nlohmann::json::parse(r && r->status == 200 ? r->body : "[]", nullptr, false);
    std::map<std::string, std::string> outcomes;
    if (list.is_array())
      for (auto& e : list) {
        std::string& seen = outcomes[e.value("key", "")];
        seen += (seen.empty() ? "" : ",") + e.value("outcome", "");
      }
    return outcomes;
  };
  const char* kRoom = "r-003";  // the tap game's room, where the demo player takes part
  auto entrys = [&] {
    auto r = client.Get((std::string("/app/room/entries/") + kRoom).c_str(), bearer);
    auto body = nlohmann::json::parse(r && r->status == 200 ? r->body : "{}", nullptr, false);
    return body.is_object() ? body.value("entrys", 0LL) : 0LL;
  };
  const long long entrysBefore = entrys();

  // The items, queued as the tap game and the wallet queue them.
  fs::path data = dir / "data";
  std::set<std::string> reportKeys, journalKeys;
  long long reportedEntrys = 0;
  {
    LocalStore store(data.string());
    LocalStore::Install(&store);
    store.SetString(keys::kToken, token);
    store.SetString(keys::kClientId, j["client"].value("id", ""));
    store.SetString(keys::kEmail, "demo@kivo.test");
    store.SetInt(keys::kFirstTimeUser, 1);
    for (int i = 0; i < kReports; ++i) {
      reportedEntrys += 50 + i;
      ASSERT_TRUE(
          ScoreQueue::Append(kRoom, "{\"details\": {\"entrys\": " + std::to_string(50 + i) + "}}"));
    }
    for (int i = 0; i < kCoinChanges; ++i)
      CoinJournal::Append(
          "{\"fee\":1, \"paymentType\":\"KIVOCOIN\", \"operation\":\"sub\", "
          "\"description\":\"reliability " +
          std::to_string(i) + "\"}");
    store.Save();
    for (const auto& item : ScoreQueue::Read()) reportKeys.insert(item.key);
    for (const auto& item : CoinJournal::Read()) journalKeys.insert(item.key);
    LocalStore::Install(nullptr);
  }
  ASSERT_EQ(reportKeys.size(), static_cast<size_t>(kReports));
  ASSERT_EQ(journalKeys.size(), static_cast<size_t>(kCoinChanges));

  // 10 % fail before the route runs, 10 % apply and then lose their answer.
  nlohmann::json rules = nlohmann::json::array();
  for (const char* path : {"^/app/room/update-score/", "^/app/client/currency$"}) {
    rules.push_back({{"path", path}, {"method", "PUT"}, {"status", 503}, {"probability", 0.1}});
    rules.push_back(
        {{"path", path}, {"method", "PUT"}, {"mode", "apply-then-drop"}, {"probability", 0.1}});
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
  // Most runs die within the first score passes (one a second, 32 reports in flight); every
  // tenth one lives past the first connectivity check (10 s), so kills also land in journal
  // replays.
  std::mt19937 pick(rd());
  std::uniform_real_distribution<double> early(0.5, 2.5);
  std::uniform_real_distribution<double> late(10.2, 11.5);
  for (int kill = 0; kill < kKills; ++kill) {
    pid_t app = Spawn(args, dir / "app.log");
    ASSERT_GT(app, 0);
    const double moment = kill % 10 == 9 ? late(pick) : early(pick);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment));
    ::kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
  }
  // A last run without faults, until the server's ledger has every item (the app holds its
  // store open), bounded by the clock.
  client.Delete("/dev/faults");
  pid_t app = Spawn(args, dir / "app.log");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool arrived = false;
  while (!arrived && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    auto scores = ledger("score");
    auto journal = ledger("journal");
    size_t reports = 0, entries = 0;
    for (const auto& k : reportKeys) reports += scores.count(k);
    for (const auto& k : journalKeys) entries += journal.count(k);
    arrived = reports == reportKeys.size() && entries == journalKeys.size();
  }
  // The last answers reach the app and their removals are saved within a frame; a clean stop
  // saves whatever is still pending.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::kill(app, SIGTERM);
  waitpid(app, nullptr, 0);

  // Exactly once: each key applied once, and every coin spent once.
  auto scores = ledger("score");
  auto journal = ledger("journal");
  for (const auto& k : reportKeys) EXPECT_EQ(scores[k], "applied") << "report " << k;
  for (const auto& k : journalKeys) EXPECT_EQ(journal[k], "applied") << "coin change " << k;
  EXPECT_EQ(entrys(), entrysBefore + reportedEntrys);
  auto after = nlohmann::json::parse(client.Get("/app/client", bearer)->body);
  EXPECT_EQ(after["balancePoint"].get<long long>(),
            before["balancePoint"].get<long long>() - kCoinChanges);
  auto recorded = nlohmann::json::parse(
      client.Get(("/dev/idempotency?clientId=" + clientId).c_str())->body, nullptr, false);
  int repeats = 0;
  if (recorded.is_array())
    for (auto& k : recorded) repeats += k.value("repeats", 0);
  LocalStore store(data.string());
  EXPECT_EQ(store.GetString(keys::kRoomIds), "");
  EXPECT_EQ(store.GetString(keys::kUserKivocoinsHistory), "");
  std::printf(
      "reliability: %d kills, %d reports, %d coin changes, each applied once, %d repeats "
      "absorbed\n",
      kKills, kReports, kCoinChanges, repeats);
}

}  // namespace
}  // namespace kivo::test
