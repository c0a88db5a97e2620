/*
 * Drives the coin and ticket counters of MoneyManager against a scripted server. Open scripts the
 * balance answer, lays out the scene and waits until the load reaches the coin label; the tests
 * then call MoneyManager and read labels, the stored journal and the recorded requests. Coins
 * change and are journaled within the call, while tickets and conversions wait for the server's
 * answer. The balances are static members, so a test can set or read them without holding an
 * object.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/store_keys.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

// Counters as a screen lays them out: a coin counter with its animation and two templates.
constexpr std::string_view kWalletScene = R"({"roots": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Coins", "components": [
        {"type": "RectTransform", "anchoredPosition": [400, 1100], "sizeDelta": [300, 100]},
        {"type": "BuyCoinsTicketsAnimation", "mainGo": "@./CoinsText", "addGo": "@./Add",
         "substractGo": "@./Sub"}],
     "children": [
      {"name": "CoinsText", "tag": "CoinsText",
       "components": [{"type": "RectTransform"}, {"type": "Label"}, {"type": "BalanceCounter"}]},
      {"name": "Add", "active": false, "components": [
          {"type": "RectTransform", "anchoredPosition": [0, -300]}, {"type": "Label"}]},
      {"name": "Sub", "active": false, "components": [
          {"type": "RectTransform", "anchoredPosition": [0, -300]}, {"type": "Label"}]}]},
    {"name": "TicketsText", "tag": "TicketsText",
     "components": [{"type": "RectTransform"}, {"type": "Label"}, {"type": "BalanceCounter"}]}]}]})";

// An empty component that gives the replay test an object to start its coroutine on.
class TaskHost : public Component {
  KIVO_COMPONENT(TaskHost)
};

}  // namespace

class WalletTest : public RoomsTest {
 protected:
  // The answer is scripted before the layout because laying out the scene is what starts the load.
  // The wait asks for a filled label as well as the request, since a request is recorded before
  // its answer has been shown. A failing ASSERT here leaves this helper but not the calling test.
  void Open(std::string balance = R"({"balancePoint": 100, "balanceTicket": 4})") {
    server.On("GET", "/app/client", {.body = std::move(balance)});
    Layout(kWalletScene);
    ASSERT_TRUE(h.WaitFor([&] {
      return server.RequestsTo("/app/client").size() == 1 && CounterText("CoinsText") != "";
    }));
  }
  // Any name other than "CoinsText" reads the ticket counter. A missing object gives an empty
  // string, the same as a label that is not filled yet.
  std::string CounterText(std::string_view name) {
    Object* o =
        h.world().Find(name == "CoinsText" ? "Canvas/Coins/CoinsText" : "Canvas/TicketsText");
    return o ? o->GetComponent<ui::Label>()->text : "";
  }
  std::string Journal() { return h.store().GetString(keys::kUserKivocoinsHistory); }
  // The copies of the templates hang directly under Coins and are named after their template with
  // "(Clone)" added. The result is null when there is no such copy.
  Object* Clone(std::string_view name) {
    return h.world().Find(std::string("Canvas/Coins/") + std::string(name));
  }
};

TEST_F(WalletTest, CoinChangesAreJournaledByteForByteAndShownAtOnce) {
  Open();
  EXPECT_EQ(MoneyManager::coins, 100);
  EXPECT_EQ(CounterText("TicketsText"), "4");

  // 100 + 50 = 150 is read with no frame or wait in between, so the label has to change within the
  // call itself.
  MoneyManager::AddCoins(50, "Kivocoins Purchase");
  EXPECT_EQ(CounterText("CoinsText"), "150");
  Object* flying = Clone("Add(Clone)");
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(flying->GetComponent<ui::Label>()->text, "+50");

  MoneyManager::RemoveCoins(30, "zumbo participation");
  EXPECT_EQ(CounterText("CoinsText"), "120");
  ASSERT_NE(Clone("Sub(Clone)"), nullptr);
  EXPECT_EQ(Clone("Sub(Clone)")->GetComponent<ui::Label>()->text, "-30");

  // The two literals join into one string: entries follow each other with no separator, oldest
  // first. The comparison is by bytes, so even the space after each comma counts.
  EXPECT_EQ(
      Journal(),
      R"({"fee":50, "paymentType":"KIVOCOIN", "operation":"add", "description":"Kivocoins Purchase"})"
      R"({"fee":30, "paymentType":"KIVOCOIN", "operation":"sub", "description":"zumbo participation"})");
  // The journal is on disk: it survives a restart.
  std::string written = Journal();
  h.ReopenStore();
  EXPECT_EQ(Journal(), written);

  // The flying labels go once they reached the counter (one second).
  h.Advance(1.2);
  EXPECT_EQ(Clone("Add(Clone)"), nullptr);
  EXPECT_EQ(Clone("Sub(Clone)"), nullptr);
}

TEST_F(WalletTest, AnyDescriptionKeepsTheJournalCuttable) {
  // Passing false as the second argument writes "sub". No scene is needed, as the entry is built
  // from the arguments alone.
  std::string entry = MoneyManager::JournalEntry(5, false, R"(Quote " and brace } \ here)");
  EXPECT_EQ(
      entry,
      R"({"fee":5, "paymentType":"KIVOCOIN", "operation":"sub", "description":"Quote \" and brace \u007d \\ here"})");
  // Valid JSON, and its only "}" is the last character, where the replay cuts.
  EXPECT_EQ(nlohmann::json::parse(entry)["description"], R"(Quote " and brace } \ here)");
  EXPECT_EQ(entry.find('}'), entry.size() - 1);
}

TEST_F(WalletTest, SpendingBeyondTheBalanceChangesNothing) {
  // 99 coins against a price of 100 is the nearest balance that has to be refused.
  Open(R"({"balancePoint": 99, "balanceTicket": 0})");
  MoneyManager::RemoveCoins(100, "zumbo participation");
  EXPECT_EQ(MoneyManager::coins, 99);
  // The key must be absent altogether, so a refused spending does not even leave an empty journal
  // behind.
  EXPECT_FALSE(h.store().HasKey(keys::kUserKivocoinsHistory));
  EXPECT_EQ(Clone("Sub(Clone)"), nullptr);

  MoneyManager::RemoveTickets(1);  // no tickets: no request either
  // A request would need some frames to go out, so the check for none comes after five of them.
  h.Frames(5);
  EXPECT_TRUE(server.RequestsTo("/app/clientc42").empty());
}

TEST_F(WalletTest, PricesOfZeroAreFreeInCoinsButNeverInTickets) {
  MoneyManager::coins = 10;
  MoneyManager::tickets = 10;
  // With both balances at 10, a price passes in coins when it is at most the balance, which lets 0
  // and -5 through. Tickets also need a price above zero. 10 tests the exact balance and 11 is one
  // too many.
  struct Case {
    int price;
    bool coin, ticket;
  } cases[] = {{0, true, false}, {-5, true, false}, {10, true, true}, {11, false, false}};
  for (auto& c : cases) {
    EXPECT_EQ(MoneyManager::CanBuyWithCoin(c.price), c.coin) << c.price;
    EXPECT_EQ(MoneyManager::CanBuyWithTicket(c.price), c.ticket) << c.price;
  }
}

TEST_F(WalletTest, AGuestSeesZeroWithoutAnyRequest) {
  Open();
  // The scene was opened with 100 and 4 on the counters, so the zeros below show that UpdateMoney
  // overwrites them once the client id is empty.
  h.store().SetString(keys::kClientId, "");
  server.ClearRequests();
  MoneyManager::UpdateMoney();
  EXPECT_EQ(CounterText("CoinsText"), "0");
  EXPECT_EQ(CounterText("TicketsText"), "0");
  h.Frames(20);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WalletTest, BalancesComeFromTheBackendAndAMissingMemberReadsZero) {
  Open();
  // The ticket balance was 4 after Open and this answer leaves it out, so reading 0 shows that a
  // missing member resets the balance and does not keep the old one.
  server.On("GET", "/app/client", {.body = R"({"id": "c42", "balancePoint": 70})"});
  MoneyManager::LoadMoneyData();
  ASSERT_TRUE(h.WaitFor([] { return MoneyManager::coins == 70; }));
  EXPECT_EQ(MoneyManager::tickets, 0);
  EXPECT_EQ(CounterText("TicketsText"), "0");

  // The body "{}" would read as zero coins if it were used. Staying at 70 shows that a failed
  // status leaves the balances alone.
  server.On("GET", "/app/client", {.status = 500, .body = "{}"});
  MoneyManager::LoadMoneyData();
  ASSERT_TRUE(h.WaitFor([&] { return h.log().Contains("Error occurred while retrieving data."); }));
  EXPECT_EQ(MoneyManager::coins, 70);
}

TEST_F(WalletTest, ATicketChangeIsDroppedWhileAnotherPutRuns) {
  Open();
  // The held answer keeps the first PUT running until Release, which gives the second change
  // something to collide with. The client id follows "/app/client" with no slash.
  server.On("PUT", "/app/clientc42",
            {.body = R"({"balancePoint": 100, "balanceTicket": 9})", .hold = true});
  MoneyManager::AddTickets(5);
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  MoneyManager::RemoveTickets(2);
  h.Frames(10);
  EXPECT_TRUE(h.log().Contains("Put coroutine is already running. Ignoring new request."));
  EXPECT_EQ(MoneyManager::tickets, 4);  // server-first: nothing changes before the answer

  server.Release();
  ASSERT_TRUE(h.WaitFor([] { return MoneyManager::tickets == 9; }));
  auto puts = server.RequestsTo("/app/clientc42");
  // One request in all: the removal made meanwhile was dropped, not queued for later.
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].body, R"({"fee":5, "paymentType":"TICKET", "operation":"add"})");
  EXPECT_EQ(CounterText("TicketsText"), "9");
}

TEST_F(WalletTest, ConversionGoesToTheClientsPathThenReloadsTheBalances) {
  Open();
  server.On("PUT", "/app/client/convert/c42", {.body = "{}"});
  // Scripted before the conversion, because the reload follows the PUT without a further call. The
  // PUT answers "{}", so 150 and 1 can come only from this GET.
  server.On("GET", "/app/client", {.body = R"({"balancePoint": 150, "balanceTicket": 1})"});
  MoneyManager::ConvertMoney(3, 50, ParticipationMethod::KivoCoins);
  ASSERT_TRUE(h.WaitFor([] { return MoneyManager::coins == 150; }));
  auto puts = server.RequestsTo("/app/client/convert/c42");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].body, R"({"ticketNumber":3,"kivoCoinNumber":50})");
  EXPECT_EQ(MoneyManager::tickets, 1);
}

TEST_F(WalletTest, AReplayedEntryTakesTheBackendsBalances) {
  Open();
  auto* host = h.world().CreateObject("Host")->AddComponent<TaskHost>();
  std::string entry = MoneyManager::JournalEntry(200, true, "Profile gift claimed");
  // The cases run in order and share the balance: the first sets 300 and the two failures must
  // leave it there. Text that is not JSON still counts as an answer but carries an error, while a
  // 503 gives an error and no answer. "applied": false does not stop the balances from being
  // taken.
  struct Case {
    ScriptedAnswer answer;
    bool hasAnswer;
    bool error;
    int coins;
  } cases[] = {
      {{.body = R"({"balancePoint": 300, "balanceTicket": 2, "applied": false})"},
       true,
       false,
       300},
      {{.body = "not json"}, true, true, 300},
      {{.status = 503, .body = "{}"}, false, false, 300},
  };
  for (auto& c : cases) {
    server.On("PUT", "/app/client/currency", c.answer);
    std::optional<MoneyManager::JournalReply> reply;
    // The lambda captures nothing and gets its data as parameters, which live in the coroutine's
    // frame. The lambda object itself is gone at the end of this statement, so captures would
    // dangle if the task were still waiting.
    host->StartTask([](std::string body, std::optional<MoneyManager::JournalReply>* out) -> Task<> {
      Task<MoneyManager::JournalReply> send = MoneyManager::AddCoins(std::move(body));
      *out = co_await send;
    }(entry, &reply));
    ASSERT_TRUE(h.WaitFor([&] { return reply.has_value(); })) << c.answer.body;
    EXPECT_EQ(reply->answer.has_value(), c.hasAnswer) << c.answer.body;
    EXPECT_EQ(!reply->error.empty(), c.error) << c.answer.body;
    EXPECT_EQ(MoneyManager::coins, c.coins) << c.answer.body;
  }
  // The entry goes out unchanged as the request body, byte for byte.
  EXPECT_EQ(server.RequestsTo("/app/client/currency").back().body, entry);
  EXPECT_EQ(h.store().GetInt(keys::kKivocoins), 300);
}

TEST_F(WalletTest, AFailedBalanceLoadIsAskedAgainWithAGrowingPauseAndOnTheNextScreen) {
  server.On("GET", "/app/client", {.status = 500});
  Layout(kWalletScene);
  ASSERT_TRUE(h.WaitFor([] { return MoneyManager::failedLoads() == 1; }));
  // The first retry comes after its pause, the second after twice that.
  ASSERT_TRUE(h.WaitFor([] { return MoneyManager::failedLoads() == 2; }));
  EXPECT_EQ(server.RequestsTo("/app/client").size(), 2u);
  server.ClearRequests();
  // The second failure has doubled the pause, so half a second more than the first pause must
  // still bring no request.
  h.Advance(MoneyManager::kFirstRetrySeconds + 0.5);
  EXPECT_TRUE(server.RequestsTo("/app/client").empty());

  // A new screen asks at once.
  server.On("GET", "/app/client", {.body = R"({"balancePoint": 100, "balanceTicket": 4})"});
  ASSERT_TRUE(h.LoadScene("Gallery"));
  ASSERT_TRUE(h.WaitFor([] { return MoneyManager::coins == 100; }));
  // A successful load sets the failure count back to zero.
  EXPECT_EQ(MoneyManager::failedLoads(), 0);
  EXPECT_EQ(MoneyManager::tickets, 4);
}

}  // namespace kivo::test
