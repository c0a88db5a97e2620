// Exactly once on the money and score routes: keyed requests apply once, repeats get the
// recorded verdict, participation absorbs the journal entry it names, and the fault modes the
// reliability runs use (probability, apply-then-drop).
#include <atomic>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

using nlohmann::json;

// Keys are 32 lowercase hex digits; other lengths, capitals or letters past f are answered with
// 400.
constexpr const char* kKeyA = "0123456789abcdef0123456789abcdef";
constexpr const char* kKeyB = "fedcba9876543210fedcba9876543210";
constexpr const char* kKeyC = "00000000000000000000000000000c0c";

// Building the body through the JSON library escapes the description, and equal arguments give
// equal text, so a repeat carries the same body under its key.
std::string Journal(long long fee, const std::string& op, const std::string& description) {
  return json{
      {"fee", fee}, {"paymentType", "KIVOCOIN"}, {"operation", op}, {"description", description}}
      .dump();
}

// Signs the demo player in before each test and reads the server's own records back through the
// development routes, so a test can compare the answer a client saw with what was really stored.
class ExactlyOnceTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    token = SignIn(kDemo);
  }
  // The full form takes the method and the token, for tests that send a wrong one; the short form
  // below fixes them to PUT and the demo player's token.
  Answer Keyed(const std::string& method, const std::string& path, const std::string& body,
               const std::string& key, const std::string& bearer) {
    return Call(method, path, body, bearer, "application/json", {{"Idempotency-Key", key}});
  }
  Answer Keyed(const std::string& path, const std::string& body, const std::string& key) {
    return Keyed("PUT", path, body, key, token);
  }
  json Balances() { return Get("/app/client", token).Json(); }
  json Ledger(const std::string& kind = {}) {
    return Get(std::string("/dev/ledger?clientId=") + kDemoId +
               (kind.empty() ? "" : "&kind=" + kind))
        .Json();
  }
  // Counts ledger rows of every kind that carry the key. A result of 1 means the request took
  // effect exactly once, whatever its repeats were answered.
  size_t Applied(const std::string& key) {
    size_t n = 0;
    for (const json& row : Ledger())
      if (row["key"] == key) ++n;
    return n;
  }
  // Gives JSON null when no verdict is stored for the key, which a test can check with is_null().
  json Recorded(const std::string& key) {
    for (const json& row : Get(std::string("/dev/idempotency?clientId=") + kDemoId).Json())
      if (row["key"] == key) return row;
    return nullptr;
  }
  long long Entrys() { return Get("/app/room/participant/r-003", token).Json()["entrys"]; }
  std::string token;
};

// Each case sends a keyed request, changes the coins with an unkeyed one, then repeats the first.
// The repeat must apply nothing, yet report the present balance instead of the one first answered.
TEST_F(ExactlyOnceTest, ARepeatGetsTheRecordedVerdictWithTheBalancesOfNow) {
  struct Case {
    const char* name;
    std::string path, body;
  };
  const Case cases[] = {
      {"tap entries", "/room/update-score/r-003", R"({"details": { "entrys":5} })"},
      {"platformer best", "/app/room/update-score/r-002", R"({"details": {"highScore": 123456}})"},
      {"journal spending", "/app/client/currency", Journal(30, "sub", "Brainko:Bonus")},
      {"conversion", std::string("/app/client/convert/") + kDemoId,
       R"({"ticketNumber":10,"kivoCoinNumber":100})"},
      {"ticket spending", std::string("/app/client") + kDemoId,
       R"({"fee":2, "paymentType":"TICKET", "operation":"sub"})"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string key = kKeyA;
    // Each case gets its own key, a0, a1 and so on. Two characters replace two, so the length
    // stays 32 as long as there are at most ten cases.
    key.replace(0, 2, "a" + std::to_string(n++));
    long long entrys = Entrys();
    Answer first = Keyed(c.path, c.body, key);
    ASSERT_EQ(first.status, 200) << first.body;
    json after = Balances();
    long long entrysAfter = Entrys();
    // Something else changes the balances before the repeat arrives.
    ASSERT_EQ(Put("/app/client/currency", Journal(1, "sub", "Zumbo:Bonus"), token).status, 200);

    Answer again = Keyed(c.path, c.body, key);
    EXPECT_EQ(again.status, 200);
    // The repeat must equal the first answer in every field but balancePoint, which is one coin
    // lower because of the spending in between. Answers without that field must match whole.
    json expected = first.Json();
    if (expected.contains("balancePoint"))
      expected["balancePoint"] = after["balancePoint"].get<long long>() - 1;
    EXPECT_EQ(again.Json(), expected);
    EXPECT_EQ(Balances()["balancePoint"], after["balancePoint"].get<long long>() - 1);
    EXPECT_EQ(Balances()["balanceTicket"], after["balanceTicket"]);
    EXPECT_EQ(Entrys(), entrysAfter);
    // Only the tap report raises the entries, by 5 once; for the other cases the check above shows
    // that the repeat left them alone.
    if (c.path.find("r-003") != std::string::npos) {
      EXPECT_EQ(entrysAfter, entrys + 5);
    }
    EXPECT_EQ(Applied(key), 1u);
    // The request that was applied does not count as a repeat, so one resend gives 1.
    EXPECT_EQ(Recorded(key)["repeats"], 1);
  }
}

// A key belongs to one path and body: changing either under a used key gives 422 and moves no
// money.
TEST_F(ExactlyOnceTest, AKeyReusedForAnotherRequestIs422AndAMalformedKey400) {
  const std::string journal = Journal(30, "sub", "Brainko:Bonus");
  ASSERT_EQ(Keyed("/app/client/currency", journal, kKeyA).status, 200);
  EXPECT_EQ(Keyed("/app/client/currency", Journal(31, "sub", "Brainko:Bonus"), kKeyA).status, 422);
  EXPECT_EQ(Keyed("/room/update-score/r-003", journal, kKeyA).status, 422);
  // The wrong method is answered as such, before the reuse of the key matters.
  EXPECT_EQ(Keyed("POST", "/app/client/currency", journal, kKeyA, token).status, 405);
  // In turn: capitals, 16 digits, 33 digits, and a last character outside hex.
  for (const char* bad : {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef",
                          "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"})
    EXPECT_EQ(Keyed("/app/client/currency", journal, bad).status, 400) << bad;
  // Of all the requests above only the first took effect: 1000 - 30 = 970, with a single journal
  // row.
  EXPECT_EQ(Balances()["balancePoint"], 970);
  EXPECT_EQ(Ledger("journal").size(), 1u);
}

// These failures must leave the key unused, or a client that retries would be handed the old
// failure instead of having its request applied.
TEST_F(ExactlyOnceTest, NoVerdictIsRecordedForA401A5xxOrAnInjectedFault) {
  const std::string journal = Journal(30, "sub", "Brainko:Bonus");
  EXPECT_EQ(Keyed("PUT", "/app/client/currency", journal, kKeyA, "kv1_not-a-token").status, 401);
  // Each rule fires once, so it is used up by the request below and does not reach the next pass.
  for (int status : {500, 503}) {
    ASSERT_EQ(Post("/dev/faults",
                   json{{"path", "/app/client/currency"}, {"status", status}, {"times", 1}}.dump())
                  .status,
              200);
    EXPECT_EQ(Keyed("/app/client/currency", journal, kKeyA).status, status);
  }
  EXPECT_TRUE(Recorded(kKeyA).is_null());
  EXPECT_EQ(Balances()["balancePoint"], 1000);
  // The first of these two applies under the key that failed three times before; the second is a
  // repeat, so only 30 coins go.
  EXPECT_EQ(Keyed("/app/client/currency", journal, kKeyA).status, 200);
  EXPECT_EQ(Keyed("/app/client/currency", journal, kKeyA).status, 200);
  EXPECT_EQ(Balances()["balancePoint"], 970);
  EXPECT_EQ(Applied(kKeyA), 1u);
}

TEST_F(ExactlyOnceTest, ConcurrentRequestsWithOneKeyApplyOnce) {
  long long entrys = Entrys();
  constexpr int kThreads = 8;
  std::vector<Answer> answers(kThreads);
  // A starting gate: each thread adds itself and waits until all eight have arrived, so that the
  // requests overlap as much as possible.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      ready++;
      while (ready < kThreads) std::this_thread::yield();
      // Each thread writes only its own element of a vector sized beforehand, so no lock is
      // needed; the answers are read after the joins.
      answers[i] = Keyed("/room/update-score/r-003", R"({"details": { "entrys":7} })", kKeyA);
    });
  for (auto& t : threads) t.join();
  for (const Answer& a : answers) {
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.Json(), answers[0].Json());
  }
  EXPECT_EQ(Entrys(), entrys + 7);
  EXPECT_EQ(Applied(kKeyA), 1u);
  // Eight requests, one applied: the other seven are recorded as repeats.
  EXPECT_EQ(Recorded(kKeyA)["repeats"], kThreads - 1);
}

// The participation names, in a second header, the key its journal entry will arrive under. That
// key alone ties the two together, not the amount or the description.
TEST_F(ExactlyOnceTest, AParticipationAbsorbsTheJournalEntryItNamesWhateverItsAmount) {
  json room = Get("/app/room/new/EN?page=0&size=50", token).Json()[10];
  long long fee = room["registerFeeCoin"];
  std::string path = "/app/room/participate/" + room["id"].get<std::string>();
  auto participate = [&](const std::string& key, const std::string& journalKey) {
    return Call("PUT", path, R"({"paymentType":"KIVOCOIN"})", token, "application/json",
                {{"Idempotency-Key", key}, {"Idempotency-Journal-Key", journalKey}});
  };
  // The fee is taken here, and kKeyB is reserved for the entry that follows.
  ASSERT_EQ(participate(kKeyA, kKeyB).Json()["charged"], fee);
  // An entry of the fee without the named key is a spending of its own: only the named one is
  // the participation's.
  Put("/app/client/currency", Journal(fee, "sub", "Brainko participation"), token);
  EXPECT_EQ(Balances()["balancePoint"], 1000 - 2 * fee);
  // The button's price was stale: the named entry is absorbed all the same.
  Keyed("/app/client/currency", Journal(fee + 50, "sub", "Brainko participation"), kKeyB);
  EXPECT_EQ(Balances()["balancePoint"], 1000 - 2 * fee);
  // A second entry into the room journals its fee again, under its own key.
  std::string second = kKeyC, secondEntry = kKeyC;
  // Changing the first digit makes two fresh, well-formed keys and leaves kKeyC itself unused for
  // the malformed case below.
  second.replace(0, 1, "1");
  secondEntry.replace(0, 1, "2");
  // The room is already paid for, so nothing is charged; the entry named here must still be
  // absorbed, or the player would pay the fee a third time.
  EXPECT_EQ(participate(second, secondEntry).Json()["charged"], 0);
  Keyed("/app/client/currency", Journal(fee, "sub", "Brainko participation"), secondEntry);
  EXPECT_EQ(Balances()["balancePoint"], 1000 - 2 * fee);

  EXPECT_EQ(participate(kKeyC, "not-a-key").status, 400);
  EXPECT_EQ(Ledger("participation").size(), 3u);  // the refused one among them, once
}

// Points add up, 40 + 30 = 70, but a report that arrives late with level 2 cannot lower the level
// from 3.
TEST_F(ExactlyOnceTest, AQuizKeepsItsHighestLevel) {
  ASSERT_EQ(Put("/app/room/participate/e-brainko", R"({"paymentType":"KIVOCOIN"})", token).status,
            200);
  Put("/app/room/update-score/e-brainko", R"({"details": {"score": 40, "currentLevel": 3}})",
      token);
  json late = Put("/app/room/update-score/e-brainko",
                  R"({"details": {"score": 30, "currentLevel": 2}})", token)
                  .Json();
  EXPECT_EQ(late["currentLevel"], 3);
  EXPECT_EQ(late["score"], 70);
}

TEST_F(ExactlyOnceTest, FaultsFireByProbabilityAndCanApplyThenDrop) {
  // Refused in turn: a probability of zero, one above 1, one that is text, and an unknown mode.
  for (const char* bad :
       {R"({"path":"/x","probability":0})", R"({"path":"/x","probability":1.5})",
        R"({"path":"/x","probability":"half"})", R"({"path":"/x","mode":"later"})"})
    EXPECT_EQ(Post("/dev/faults", bad).status, 400) << bad;

  ASSERT_EQ(
      Post("/dev/faults", R"({"path":"^/app/date/now$","probability":0.5,"status":503})").status,
      200);
  int failed = 0;
  for (int i = 0; i < 200; ++i) failed += Get("/app/date/now").status == 503;
  // About 100 of 200 calls should fail. The spread is about 7, so limits of 40 and 160 leave
  // chance practically no way to break the test.
  EXPECT_GT(failed, 40);
  EXPECT_LT(failed, 160);
  ASSERT_EQ(Call("DELETE", "/dev/faults").status, 200);

  // Applied and committed, then no answer at all: the retry gets the recorded verdict.
  ASSERT_EQ(
      Post("/dev/faults", R"({"path":"/app/client/currency","mode":"apply-then-drop","times":1})")
          .status,
      200);
  const std::string journal = Journal(30, "sub", "Brainko:Bonus");
  Answer dropped = Keyed("/app/client/currency", journal, kKeyA);
  // Status 0 stands for a connection that ended without an answer, yet the balance below shows
  // that the coins were taken.
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(Balances()["balancePoint"], 970);
  Answer retry = Keyed("/app/client/currency", journal, kKeyA);
  EXPECT_EQ(retry.status, 200);
  EXPECT_EQ(retry.Json()["balancePoint"], 970);
  EXPECT_EQ(Applied(kKeyA), 1u);
  // The dropped request was the original and only the retry counts as a repeat.
  EXPECT_EQ(Recorded(kKeyA)["repeats"], 1);
}

}  // namespace
}  // namespace kivo::server::testing
