/*
 * Drives the connection manager and the two offline queues against a scripted server, with the
 * network switched on and off by a flag. A typical test fills ScoreQueue or CoinJournal, loads the
 * manager from a small layout, moves the harness clock past a check, then compares the recorded
 * requests with what is left in the store. Queue contents, the signed-in player and the manager's
 * panel flag are shared state, so the order of filling, starting and advancing decides what a pass
 * sees. Held answers freeze a pass halfway, which lets a test change that state under it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/api.h"
#include "core/internet_connection_manager.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/platform/reachability.h"
#include "engine/platform/recording_platform.h"
#include "tests/core/core_fixture.h"

namespace kivo::test {

namespace {

constexpr std::string_view kManager = R"({"roots": [{"name": "Net", "components": [
  {"type": "InternetConnectionManager", "loadingPanel": "@prefab:LoadingPanel",
   "noInternetPanel": "@prefab:NoInternetPanel"}]}]})";

// A report's path ends with its room id, so it is matched by prefix. Journal entries share one
// fixed path and are told apart by body and key.
constexpr std::string_view kReportPath = "/app/room/update-score/";
constexpr std::string_view kJournalPath = "/app/client/currency";

}  // namespace

class ConnectionTest : public CoreTest {
 protected:
  // A player is signed in and both paths answer with success before the manager exists. A test
  // that needs another answer registers the same path again, which replaces this one.
  ConnectionTest() {
    h.store().SetString(keys::kClientId, "c42");
    h.store().SetString(keys::kToken, "kv1_test");
    server.OnPrefix("PUT", std::string(kReportPath), {.body = R"({"ok": true})"});
    server.On("PUT", std::string(kJournalPath),
              {.body = R"({"balancePoint": 80, "balanceTicket": 3})"});
  }
  InternetConnectionManager& Start() {
    std::string error;
    Object* o = h.LoadLayout(kManager, &error);
    EXPECT_NE(o, nullptr) << error;
    return *InternetConnectionManager::instance;
  }
  std::vector<RecordedRequest> Reports() {
    std::vector<RecordedRequest> out;
    for (auto& r : server.Requests())
      if (r.path.starts_with(kReportPath)) out.push_back(r);
    return out;
  }
  // The keys of a queue are stored as one comma-separated string. The pieces are read through the
  // text they were cut from, so it stays in a local until each has been copied out.
  std::vector<std::string> StoredKeys(std::string_view key) {
    std::vector<std::string> out;
    std::string text = h.store().GetString(key);
    for (const TextPiece& p : SplitPieces(text, ',')) out.emplace_back(p.In(text));
    return out;
  }
  // Waits until at least n requests have reached the server and are kept without an answer, the
  // point at which a pass is known to be waiting.
  bool Held(size_t n) {
    return h.WaitFor([&] { return server.HeldCount() >= n; });
  }
  RecordingPlatform platform;
};

TEST_F(ConnectionTest, OneQueuedReportGivesOnePutWithItsKeyAndEmptiesTheQueue) {
  ASSERT_TRUE(ScoreQueue::Append("room/1 é", R"({"details": {"score": 490, "currentLevel": 2}})"));
  // The key is read before the manager starts, because a delivered report takes its key out of the
  // store.
  std::string key = StoredKeys(keys::kUserScoreRequestIds).at(0);
  Start();
  ASSERT_TRUE(h.WaitFor([&] { return ScoreQueue::Empty(); }));
  std::vector<RecordedRequest> sent = Reports();
  ASSERT_EQ(sent.size(), 1u);
  // The id is one path segment; the body goes byte for byte; the key rides in a header.
  EXPECT_EQ(Api::PathSegment("room/1 é"), "room%2F1%20%C3%A9");
  EXPECT_EQ(sent[0].path, "/app/room/update-score/room/1 é");  // as the server decodes it
  EXPECT_EQ(sent[0].body, R"({"details": {"score": 490, "currentLevel": 2}})");
  EXPECT_EQ(sent[0].Header("Idempotency-Key"), key);
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer kv1_test");
  h.Frames(2);
  // Reopening the store shows that the removal was saved and not just made in memory; otherwise a
  // restart could send the report again.
  h.ReopenStore();
  for (auto k : {keys::kRoomIds, keys::kUserScoreRequests, keys::kUserScoreRequestIds})
    EXPECT_FALSE(h.store().HasKey(k)) << k.name;
}

TEST_F(ConnectionTest, ReportsQueuedOfflineWaitForTheNetworkAndGoOutInOrder) {
  platform.reachability->reachable = false;
  Start();
  ASSERT_TRUE(ScoreQueue::Append("r1", R"({"details": {"score": 10, "currentLevel": 1}})"));
  ASSERT_TRUE(ScoreQueue::Append("r2", R"({"details": {"score": 20, "currentLevel": 2}})"));
  h.Advance(0.5);
  // The check at 10 s finds no network; no pass runs while it says so.
  h.Advance(10);
  EXPECT_TRUE(InternetConnectionManager::spawned);
  h.Advance(5);
  Settle();
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(ScoreQueue::Count(), 2u);

  // The clock stands at 15.5 s (0.5 + 10 + 5), so five more seconds carry it past the check at 20
  // s, which removes the panel and lets the queue go out.
  platform.reachability->reachable = true;
  h.Advance(5);
  EXPECT_FALSE(InternetConnectionManager::spawned);
  ASSERT_TRUE(h.WaitFor([&] { return ScoreQueue::Empty(); }));
  ASSERT_EQ(Reports().size(), 2u);
  // Several reports may be in flight together, so the order of sending is taken from the log and
  // not from the order of arrival at the server.
  std::vector<std::string> order;
  for (const LogLine& line : h.log().Lines())
    if (line.text.starts_with("Sending score request for room ID: ")) order.push_back(line.text);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(
      order[0],
      R"(Sending score request for room ID: r1, Request: {"details": {"score": 10, "currentLevel": 1}})");
  // 39 is the length of the text up to and including the space after "r2,", so this line is
  // compared without its body.
  EXPECT_EQ(order[1].substr(0, 39), "Sending score request for room ID: r2, ");
}

TEST_F(ConnectionTest, AnswersDecideWhetherAReportStaysIsSetAsideOrIsDone) {
  // A report that stays will be tried again; one that failed leaves the queue and is kept in the
  // set-aside text. Neither flag means it is done. So 401 and 429 keep the report, while 404 and
  // 422 set it aside.
  struct Case {
    int status;
    const char* body;
    bool stays;
    bool failed;
  };
  const std::vector<Case> cases = {
      {200, R"({"ok": true})", false, false},
      {200, "not json", false, false},  // a 2xx is the verdict, whatever its body
      {500, "", true, false},
      {401, "", true, false},
      {429, "", true, false},
      {404, R"({"message": "no room"})", false, true},
      {422, "", false, true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // The set-aside text and the recorded requests are cleared per case, or a 404 would still show
    // as failed in the next row and an old request would end the wait below at once.
    h.store().DeleteKey(keys::kFailedScoreRequests);
    server.OnPrefix("PUT", std::string(kReportPath), {.status = c.status, .body = c.body});
    server.ClearRequests();
    ASSERT_TRUE(ScoreQueue::Append("r1", R"({"details": {"score": 1, "currentLevel": 1}})"));
    ASSERT_TRUE(h.WaitFor([&] { return !Reports().empty(); }));
    Settle();
    h.Frames(3);
    EXPECT_EQ(!ScoreQueue::Empty(), c.stays);
    EXPECT_EQ(!ScoreQueue::FailedText().empty(), c.failed);
    // Leave the next case a clean queue and a fresh back-off.
    for (auto& item : ScoreQueue::Read()) ScoreQueue::Remove(item.key);
    SaveQueueRemovals();
    // The longest back-off is 10 s, so 11 s outlasts whatever delay a failing case has built up.
    h.Advance(11);
    Settle();
  }
}

TEST_F(ConnectionTest, ATransientFailureStopsThePassBeforeTheRestIsSent) {
  server.OnPrefix("PUT", std::string(kReportPath), {.status = 503});
  const size_t window = InternetConnectionManager::kReportsInFlight;
  // The first window of reports may go out together before an answer is known; the four beyond it
  // can show whether the pass went on after a failure.
  for (size_t i = 0; i < window + 4; ++i)
    ASSERT_TRUE(ScoreQueue::Append("r" + std::to_string(i),
                                   R"({"details": {"score": 1, "currentLevel": 1}})"));
  Start();
  ASSERT_TRUE(h.WaitFor([&] { return Reports().size() >= window; }));
  Settle();
  h.Frames(3);
  // Whatever passes ran, none went past the failing reports to the later ones.
  for (const RecordedRequest& r : Reports())
    for (size_t later = window; later < window + 4; ++later)
      EXPECT_FALSE(r.path.ends_with("/r" + std::to_string(later))) << r.path;
  EXPECT_EQ(ScoreQueue::Count(), window + 4);
  // The delays fit a doubling from 1 s with a ceiling: 1 after the first failure, 4 after the
  // third, and 10 after the ninth, where doubling alone would give 256.
  EXPECT_EQ(InternetConnectionManager::BackOffSeconds(1), 1);
  EXPECT_EQ(InternetConnectionManager::BackOffSeconds(3), 4);
  EXPECT_EQ(InternetConnectionManager::BackOffSeconds(9), 10);
}

TEST_F(ConnectionTest, AJournalWithTwoIdenticalEntriesSendsTwoPutsEachWithItsOwnKey) {
  // Two entries with the same text are two separate payments. Their keys are the one thing that
  // differs, so dropping a duplicate by its body would lose one.
  CoinJournal::Append(
      R"({"fee":200, "paymentType":"KIVOCOIN", "operation":"sub", "description":"Brainko participation"})");
  CoinJournal::Append(
      R"({"fee":200, "paymentType":"KIVOCOIN", "operation":"sub", "description":"Brainko participation"})");
  std::vector<std::string> stored = StoredKeys(keys::kUserKivocoinsHistoryIds);
  ASSERT_EQ(stored.size(), 2u);
  Start();
  // The journal is replayed at a check, and 10.1 s is just past the first one at 10 s.
  h.Advance(10.1);
  ASSERT_TRUE(h.WaitFor([&] { return CoinJournal::Empty(); }));
  std::vector<RecordedRequest> sent = server.RequestsTo(kJournalPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Header("Idempotency-Key"), stored[0]);
  EXPECT_EQ(sent[1].Header("Idempotency-Key"), stored[1]);
  EXPECT_EQ(sent[0].body, sent[1].body);
  h.Frames(2);
  h.ReopenStore();
  EXPECT_FALSE(h.store().HasKey(keys::kUserKivocoinsHistory));
  EXPECT_FALSE(h.store().HasKey(keys::kUserKivocoinsHistoryIds));
}

TEST_F(ConnectionTest, AReplayLongerThanACheckSendsNothingTwice) {
  server.On("PUT", std::string(kJournalPath), {.body = R"({"balancePoint": 1})", .hold = true});
  CoinJournal::Append(
      R"({"fee":5, "paymentType":"KIVOCOIN", "operation":"add", "description":"a"})");
  CoinJournal::Append(
      R"({"fee":6, "paymentType":"KIVOCOIN", "operation":"add", "description":"b"})");
  Start();
  h.Advance(10.1);
  ASSERT_TRUE(Held(1));
  // Two more checks pass while the first entry waits for its answer.
  h.Advance(25);
  Settle();
  // Entries go out one at a time: the second waits for the first one's answer, and a check that
  // falls meanwhile starts no second replay.
  EXPECT_EQ(server.RequestsTo(kJournalPath).size(), 1u);
  // Coins gained meanwhile join the journal and survive the replay.
  CoinJournal::Append(
      R"({"fee":7, "paymentType":"KIVOCOIN", "operation":"add", "description":"c"})");
  server.Release();
  ASSERT_TRUE(Held(1));
  EXPECT_EQ(server.RequestsTo(kJournalPath).size(), 2u);
  server.Release();
  // The running replay covers the entries it began with. The one added during it is still there
  // afterwards and goes out at the next check, so finished entries must be removed singly, not by
  // clearing the journal.
  ASSERT_TRUE(h.WaitFor([&] { return CoinJournal::Count() == 1; }));
  h.Advance(10);
  ASSERT_TRUE(Held(1));
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return CoinJournal::Empty(); }));
  std::vector<RecordedRequest> sent = server.RequestsTo(kJournalPath);
  ASSERT_EQ(sent.size(), 3u);
  // Three requests in total, the last carrying "c", means that "a" and "b" were not repeated by
  // the later replay.
  EXPECT_NE(sent[2].body.find("\"c\""), std::string::npos);
}

TEST_F(ConnectionTest, TheNoConnectionPanelFollowsTheNetworkAndEachScreen) {
  platform.reachability->reachable = false;
  InternetConnectionManager& manager = Start();
  h.Advance(10.1);
  ASSERT_TRUE(InternetConnectionManager::spawned);
  Object* first = manager.spawnedPanel.Get();
  ASSERT_NE(first, nullptr);
  h.Advance(10);
  EXPECT_EQ(manager.spawnedPanel.Get(), first);  // one panel per screen

  // A new screen forgets the panel of the old one; the next check shows a new one.
  ASSERT_TRUE(h.LoadScene("Auth"));
  // The flag drops with the screen change itself, before another check runs. The manager reference
  // is used again below, so the manager has to outlive the screen it was loaded with.
  EXPECT_FALSE(InternetConnectionManager::spawned);
  h.Advance(10);
  ASSERT_TRUE(InternetConnectionManager::spawned);
  Object* second = manager.spawnedPanel.Get();
  ASSERT_NE(second, nullptr);

  platform.reachability->reachable = true;
  h.Advance(10);
  EXPECT_FALSE(InternetConnectionManager::spawned);
  EXPECT_EQ(manager.spawnedPanel.Get(), nullptr);
}

TEST_F(ConnectionTest, APassEndsWhenThePlayerChanges) {
  server.OnPrefix("PUT", std::string(kReportPath), {.body = "{}", .hold = true});
  // Two reports more than fit in flight: the held answers keep those two unsent until the player
  // has changed.
  for (size_t i = 0; i < InternetConnectionManager::kReportsInFlight + 2; ++i)
    ASSERT_TRUE(ScoreQueue::Append("r" + std::to_string(i),
                                   R"({"details": {"score": 1, "currentLevel": 1}})"));
  Start();
  ASSERT_TRUE(Held(InternetConnectionManager::kReportsInFlight));
  // Sign-out and another sign-in while the answers wait.
  h.store().SetString(keys::kClientId, "c77");
  h.store().SetString(keys::kToken, "kv1_other");
  for (auto k : {keys::kRoomIds, keys::kUserScoreRequests, keys::kUserScoreRequestIds})
    h.store().DeleteKey(k);
  server.Release();
  Settle();
  h.Advance(3);
  Settle();
  // Whatever was sent must carry the first player's token; a report under "kv1_other" would credit
  // one player's result to another. The count below adds that the two waiting reports were dropped
  // from the pass.
  for (const RecordedRequest& r : Reports())
    EXPECT_EQ(r.Header("Authorization"), "Bearer kv1_test");
  EXPECT_EQ(Reports().size(), InternetConnectionManager::kReportsInFlight);
}

TEST_F(ConnectionTest, ASignOutSendsWhatItCanBeforeTheWipeAndSaysWhatIsLost) {
  server.On("PUT", std::string(kJournalPath), {.body = "{}", .hold = true});
  Start();
  ASSERT_TRUE(ScoreQueue::Append("r1", R"({"details": {"score": 5, "currentLevel": 1}})"));
  CoinJournal::Append(
      R"({"fee":5, "paymentType":"KIVOCOIN", "operation":"add", "description":"a"})");
  bool wiped = false;
  // The report gets the default answer while the journal entry is held, so the flush is half done:
  // the score queue empties, but the callback has to wait.
  InternetConnectionManager::FlushThen([&] { wiped = true; });
  ASSERT_TRUE(Held(1));
  EXPECT_TRUE(ScoreQueue::Empty());
  EXPECT_FALSE(wiped);
  // The journal's answer does not come: the wipe waits a few seconds, not for ever.
  h.Advance(InternetConnectionManager::kFlushSeconds + 0.5);
  EXPECT_TRUE(wiped);
  // The report was delivered, so the one result counted as lost is the unanswered journal entry.
  EXPECT_TRUE(h.log().Contains("Signing out loses 1 results"));
  server.Release();

  // Nothing waiting: the wipe is at once.
  for (auto& item : CoinJournal::Read()) CoinJournal::Remove(item.key);
  bool again = false;
  InternetConnectionManager::FlushThen([&] { again = true; });
  // With both queues empty the callback runs inside FlushThen itself, without a frame or a clock
  // advance.
  EXPECT_TRUE(again);
}

// The desktop's reachability probes the backend's host itself: a stopped backend reads as no
// network at the next probe, so the next check shows the panel.
TEST(TcpReachabilityTest, FollowsWhetherTheBackendTakesConnections) {
  std::string host;
  int port = 0;
  // The path is dropped and https without a port gives 443. In the next address the brackets
  // around the IPv6 host are removed and the written port is used.
  ASSERT_TRUE(TcpReachability::HostPortOf("https://api.example.org/app", host, port));
  EXPECT_EQ(host, "api.example.org");
  EXPECT_EQ(port, 443);
  ASSERT_TRUE(TcpReachability::HostPortOf("http://[::1]:8080", host, port));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 8080);
  EXPECT_FALSE(TcpReachability::HostPortOf("no address", host, port));

  ScriptedServer server;
  ASSERT_TRUE(TcpReachability::HostPortOf(server.BaseUrl(), host, port));
  TcpReachability probe(host, port, 0.05, 1);
  EXPECT_TRUE(TcpReachability::Probe(host, port, 1));
  server.Stop();
  EXPECT_FALSE(TcpReachability::Probe(host, port, 1));
  // The probe object works in real time, not on the harness clock, so its answer is polled. The
  // ten-second limit ends the test if it never changes.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (probe.IsReachable() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(probe.IsReachable());
}

TEST_F(ConnectionTest, AnotherOfflineSignalKeepsTheNoConnectionPanelAway) {
  platform.reachability->reachable = false;
  InternetConnectionManager& m = Start();
  // Calling the check directly gives its result at once, without moving the clock to the next one.
  m.CheckInternetConnection();
  ASSERT_TRUE(InternetConnectionManager::spawned);
  // The other signal replaces the panel already shown, and later checks leave it alone.
  std::string error;
  Object* other = h.LoadLayout(R"({"roots": [{"name": "Unreachable"}]})", &error);
  ASSERT_NE(other, nullptr) << error;
  InternetConnectionManager::OfflineSignalShown(other);
  // The replaced panel needs a frame to leave the world before it is looked up by name.
  h.Frames(1);
  EXPECT_FALSE(InternetConnectionManager::spawned);
  EXPECT_EQ(h.world().Find("NoInternetPanel"), nullptr);
  m.CheckInternetConnection();
  EXPECT_FALSE(InternetConnectionManager::spawned);
  // Once it is closed, the next check shows the panel again.
  h.world().Destroy(other);
  // The destroyed signal gets a frame to go, so that the check no longer finds it and may show the
  // panel again.
  h.Frames(1);
  m.CheckInternetConnection();
  EXPECT_TRUE(InternetConnectionManager::spawned);
}

}  // namespace kivo::test
