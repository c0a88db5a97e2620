/*
 * Plays the wheel and the scratch cards through their prefab pages against a scripted server,
 * after checking the prize tables that feed them. The path under test is a draw, a PUT report of
 * the amount won, and only after its answer the prize: a pop-up for the wheel, a revealed card for
 * scratching. Answers to reports and refills carry the attempts left and the coin balance, which
 * the screen then shows. Tickets won on the wheel are asked for separately, when the pop-up closes
 * or the page is left. The wallet balances and the flag for a card being scratched are static, so
 * all cards share them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/store_keys.h"
#include "engine/runtime/random.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/picker_wheel.h"
#include "engine/ui/scratch_cover.h"
#include "rooms/demo.h"
#include "rooms/mini_game_prizes.h"
#include "rooms/mini_game_timer.h"
#include "rooms/money_manager.h"
#include "rooms/scratch_card.h"
#include "rooms/scratch_spawner.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

// A prize table as a data file would hold it, with 3 attempts and a price of 50. PRIZES goes in as
// raw JSON, so a case can pass a list that breaks the rules.
std::string Table(std::string_view name, std::string_view prizes) {
  return std::string(R"({"miniGameName": ")") + std::string(name) +
         R"(", "numberOfAttempts": 3, "refillCost": 50, "prizes": )" + std::string(prizes) + "}";
}

// A screen with the wallet, the main manager (error label, guest panel, counters) and a page.
std::string Screen(std::string_view page) {
  // PAGE is a prefab name, placed in the canvas under the fixed name Page, so the paths in the
  // tests start with Canvas/Page whichever game is open.
  return std::string(R"({"roots": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "Ui", "components": [{"type": "MainUiManager", "errorText": "@Canvas/Error#Label",
     "guestPanel": "@prefab:MainGuestPanel"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform", "sizeDelta": [1440, 2560]}, {"type": "Canvas"}], "children": [
    {"name": "CoinsText", "tag": "CoinsText", "components": [{"type": "RectTransform"}, {"type": "Label"}, {"type": "BalanceCounter"}]},
    {"name": "TicketsText", "tag": "TicketsText", "components": [{"type": "RectTransform"}, {"type": "Label"}, {"type": "BalanceCounter"}]},
    {"name": "Error", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Page", "prefab": ")") +
         std::string(page) + R"("}]}]})";
}

// Scratch stands before the wheel, so code that took the first entry for the wheel would read the
// wrong count. Attempts fills in %S and %W.
constexpr std::string_view kAttempts =
    R"([{"miniGameName":"Scratch and win","numberOfAttempts":%S,"refreshDate":"2030-01-01T00:00:00Z","balancePoint":500},
        {"miniGameName":"Kivo Wheel","numberOfAttempts":%W,"refreshDate":"2030-01-01T00:00:00Z","balancePoint":500}])";

// The arguments come wheel first, the reverse of their order in the text. Each replace swaps a
// two-character mark for its number and would throw if the mark were missing.
std::string Attempts(int wheel, int scratch) {
  std::string s(kAttempts);
  s.replace(s.find("%S"), 2, std::to_string(scratch));
  s.replace(s.find("%W"), 2, std::to_string(wheel));
  return s;
}

// The answer to a report or a refill: one entry in the shape of kAttempts, with COINS as the
// wallet's new balance.
std::string Answer(std::string_view name, int attempts, int coins) {
  return std::string(R"({"miniGameName":")") + std::string(name) + R"(","numberOfAttempts":)" +
         std::to_string(attempts) + R"(,"refreshDate":"2030-01-01T00:00:00Z","balancePoint":)" +
         std::to_string(coins) + "}";
}

}  // namespace

TEST(MiniGamePrizesTest, TheDataFilesLoadAndBadTablesAreRefusedWithTheReason) {
  std::string error;
  auto wheel = LoadMiniGamePrizes(KIVO_ASSETS_DIR, MiniGameType::KivoWheel, error);
  ASSERT_TRUE(wheel) << error;
  EXPECT_EQ(wheel->miniGameName, "Kivo Wheel");
  EXPECT_GT(wheel->refillCost, 0);
  ASSERT_TRUE(LoadMiniGamePrizes(KIVO_ASSETS_DIR, MiniGameType::Scratch, error)) << error;

  struct Case {
    std::string_view name;
    std::string_view prizes;
    std::string_view mentions;
  };
  // Each row breaks one rule and gives a piece of text the reason must contain. An amount may not
  // stand for two currencies because the report to the server carries the amount alone. The last
  // row's prizes are valid; it fails because a scratch table is read as the wheel's.
  const Case cases[] = {
      {"Kivo Wheel", "[]", "non-empty prizes"},
      {"Kivo Wheel", R"([{"amount": 0, "currency": "NONE", "weight": 0}])", "weight above 0"},
      {"Kivo Wheel",
       R"([{"amount": 5, "currency": "COIN", "weight": 1}, {"amount": 5, "currency": "TICKET", "weight": 1}])",
       "two currencies"},
      {"Kivo Wheel", R"([{"amount": 1, "currency": "PRIZE", "weight": 1}])",
       "COIN, TICKET or NONE"},
      {"Kivo Wheel", R"([{"amount": 3, "currency": "NONE", "weight": 1}])", "NONE"},
      {"Kivo Wheel", R"([{"amount": 3, "currency": "COIN", "weight": -1}])", "weight"},
      {"Scratch and win", R"([{"amount": 3, "currency": "COIN", "weight": 1}])", "miniGameName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prizes);
    std::string why;
    EXPECT_FALSE(ParseMiniGamePrizes(Table(c.name, c.prizes), MiniGameType::KivoWheel, why));
    EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
  }
}

TEST(MiniGamePrizesTest, TheDrawTakesTheFirstPrizeWhoseRunningWeightExceedsIt) {
  std::string error;
  auto table = ParseMiniGamePrizes(
      Table(
          "Kivo Wheel",
          R"([{"amount": 0, "currency": "NONE", "weight": 0}, {"amount": 5, "currency": "COIN", "weight": 1},
                {"amount": 1, "currency": "TICKET", "weight": 3}])"),
      MiniGameType::KivoWheel, error);
  ASSERT_TRUE(table) << error;
  // The running weights are 0, 1 and 4. A draw of 0 passes over the first prize, since 0 does not
  // exceed 0, and a draw of 1 passes over the second likewise. No running weight exceeds 4, so
  // that draw falls back to the last index.
  const std::pair<double, int> cases[] = {{0, 1}, {0.999, 1}, {1, 2}, {3.999, 2}, {4, 2}};
  for (auto [draw, expected] : cases) EXPECT_EQ(table->PickByDraw(draw), expected) << draw;

  // Weights 1 and 3: the second prize about three times in four, the weight-0 one never.
  RandomStream random(7);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 4000; ++i) ++counts[table->Draw(random)];
  EXPECT_EQ(counts[0], 0);
  // The expected share is 3 / 4. For 4000 draws 0.03 is over four standard deviations, and the
  // fixed seed makes the counts repeatable.
  EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.03);
}

class MiniGamesTest : public RoomsTest {
 protected:
  // The wallet's answer has to be in place before a page is laid out, as Open waits for its 500
  // coins. Seeding the shared stream makes its draws repeatable.
  MiniGamesTest() {
    server.On("GET", "/app/client", {.body = R"({"balancePoint": 500, "balanceTicket": 4})"});
    GameRandom::Shared().Seed(11);
  }
  void Open(std::string_view page, int wheel, int scratch) {
    server.On("GET", "/app/minigame", {.body = Attempts(wheel, scratch)});
    Layout(Screen(page));
    // The page is ready when the attempts were asked for, the label has lost its dash and the
    // wallet has its balance. The coins alone would not do: they are static, and the attempts come
    // in a separate answer.
    ASSERT_TRUE(h.WaitFor([&] {
      return !server.RequestsTo("/app/minigame").empty() && Count() != "-" &&
             MoneyManager::coins == 500;
    }));
  }
  std::string Count() {
    auto* l = h.Find("Canvas/Page/Status/Attempts/Count")->GetComponent<ui::Label>();
    return l->text;
  }
  Demo* demo() { return h.Find("Canvas/Page")->GetComponent<Demo>(); }
  ui::Button* Spin() { return h.Find("Canvas/Page/Spin")->GetComponent<ui::Button>(); }
  ui::Button* Hub() { return h.Find("Canvas/Page/Wheel/Hub")->GetComponent<ui::Button>(); }
  Object* PopUp() { return h.Find("Canvas/Page/PopUp"); }
  // Reading the attempts and reporting a prize use the same path, so the method tells them apart.
  std::vector<RecordedRequest> Reports() {
    std::vector<RecordedRequest> out;
    for (auto& r : server.RequestsTo("/app/minigame"))
      if (r.method == "PUT") out.push_back(r);
    return out;
  }
  // Only the piece at INDEX can be drawn.
  void Rig(int index) {
    // Call this after Open, when the wheel has its pieces. An index outside them would leave each
    // chance at 0 and nothing to draw.
    auto* wheel = h.Find("Canvas/Page/Wheel")->GetComponent<ui::PickerWheel>();
    for (size_t i = 0; i < wheel->wheelPieces.size(); ++i)
      wheel->wheelPieces[i].Chance = static_cast<int>(i) == index ? 1.0f : 0.0f;
  }
};

TEST_F(MiniGamesTest, AttemptsArePickedByNameWhateverTheirPlace) {
  // Scratch has 0 attempts and comes first in the answer; taking the entry by its place would show
  // 0 and turn the spin off.
  Open("WheelPage", 2, 0);
  EXPECT_EQ(Count(), "2");
  EXPECT_TRUE(Spin()->interactable);
  EXPECT_FALSE(h.Find("Canvas/Page/Refill")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Page/Status/Countdown")->activeSelf());
}

TEST_F(MiniGamesTest, ATicketPrizeShowsOnTheAnswerAndIsAskedForWhenThePopUpCloses) {
  Open("WheelPage", 2, 0);
  // The wheel's data: piece 4 is one ticket.
  Rig(4);
  server.On("PUT", "/app/minigame", {.body = Answer("Kivo Wheel", 1, 500), .hold = true});
  server.On("PUT", "/app/clientc42", {.body = R"({"balancePoint": 500, "balanceTicket": 5})"});
  Spin()->Press();
  EXPECT_FALSE(Spin()->interactable);
  EXPECT_FALSE(Hub()->interactable);
  // Holding the answer stops the game between the report and the prize, so both sides of that
  // order can be checked.
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  auto* wheel = h.Find("Canvas/Page/Wheel")->GetComponent<ui::PickerWheel>();
  EXPECT_EQ(wheel->PieceUnderPointer(), 4);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].body, R"({"miniGameName":"Kivo Wheel","priceWon":1})");
  // No prize before the backend took the report, and no second spin.
  h.Advance(1);
  EXPECT_FALSE(PopUp()->activeSelf());
  Spin()->Press();
  EXPECT_EQ(Reports().size(), 1u);

  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return PopUp()->activeSelf(); }));
  EXPECT_TRUE(h.Find("Canvas/Page/PopUp/Card/Tickets")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Page/PopUp/Card/Coins")->activeSelf());
  EXPECT_EQ(h.Find("Canvas/Page/PopUp/Card/Amount")->GetComponent<ui::Label>()->text, "1");
  // Attempts remain, yet the pop-up keeps both spin controls off.
  EXPECT_EQ(Count(), "1");
  EXPECT_FALSE(Spin()->interactable);
  EXPECT_FALSE(Hub()->interactable);
  // The prize is only on show so far; its ticket must not be requested until the pop-up closes.
  EXPECT_TRUE(server.RequestsTo("/app/clientc42").empty());

  h.Find("Canvas/Page/PopUp/Card/Collect")->GetComponent<ui::Button>()->Press();
  // The wallet goes from 4 tickets to the 5 in the server's answer. With the pop-up gone and one
  // attempt left, the spin comes back.
  ASSERT_TRUE(h.WaitFor([&] { return MoneyManager::tickets == 5; }));
  ASSERT_EQ(server.RequestsTo("/app/clientc42").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/app/clientc42")[0].body,
            R"({"fee":1, "paymentType":"TICKET", "operation":"add"})");
  EXPECT_TRUE(Spin()->interactable);
}

TEST_F(MiniGamesTest, LeavingWithThePopUpOpenAsksForItsTickets) {
  Open("WheelPage", 1, 0);
  Rig(5);
  server.On("PUT", "/app/minigame", {.body = Answer("Kivo Wheel", 0, 500)});
  server.On("PUT", "/app/clientc42", {.body = R"({"balancePoint": 500, "balanceTicket": 6})"});
  Spin()->Press();
  ASSERT_TRUE(h.WaitFor([&] { return PopUp()->activeSelf(); }));
  // No attempt left: the refill control shows with the data file's price.
  EXPECT_TRUE(h.Find("Canvas/Page/Refill")->activeSelf());
  EXPECT_EQ(h.Find("Canvas/Page/Refill/Cost")->GetComponent<ui::Label>()->text, "50");
  // Switching the page off bypasses the collect button, so leaving has to send the request for the
  // two tickets or the player would lose them.
  h.Find("Canvas/Page")->SetActive(false);
  ASSERT_TRUE(h.WaitFor([&] { return MoneyManager::tickets == 6; }));
  EXPECT_EQ(server.RequestsTo("/app/clientc42")[0].body,
            R"({"fee":2, "paymentType":"TICKET", "operation":"add"})");
}

TEST_F(MiniGamesTest, AReportWithoutAnswerShowsNoPrizeAndReadsTheAttemptsAgain) {
  Open("WheelPage", 2, 0);
  Rig(2);
  server.On("PUT", "/app/minigame", {.status = 500, .body = "down"});
  Spin()->Press();
  // Three requests: the read when the page opened, the failed report, and the second read, which
  // tells the page how many attempts the server really counts.
  ASSERT_TRUE(h.WaitFor(
      [&] { return server.RequestsTo("/app/minigame").size() == 3 && Spin()->interactable; }));
  h.Advance(1);
  EXPECT_FALSE(PopUp()->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Error")->GetComponent<ui::Label>()->text.empty());
  EXPECT_EQ(MoneyManager::coins, 500);
}

TEST_F(MiniGamesTest, TheWheelRefillChecksItsPriceAndTakesTheBalanceFromTheAnswer) {
  Open("WheelPage", 0, 0);
  EXPECT_FALSE(Spin()->interactable);
  EXPECT_TRUE(h.Find("Canvas/Page/Status/Countdown")->activeSelf());
  server.On("PUT", "/app/minigame/refresh/c42", {.body = Answer("Kivo Wheel", 3, 450)});
  // One coin short of the price of 50, so the press must not reach the server.
  MoneyManager::coins = 49;
  h.Find("Canvas/Page/Refill")->GetComponent<ui::Button>()->Press();
  h.Advance(0.5);
  EXPECT_TRUE(server.RequestsTo("/app/minigame/refresh/c42").empty());

  MoneyManager::coins = 500;
  h.Find("Canvas/Page/Refill")->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(h.WaitFor([&] { return Count() == "3"; }));
  // The body is the bare game name, without JSON. The scripted answer's 450 is 500 less the price
  // of 50.
  EXPECT_EQ(server.RequestsTo("/app/minigame/refresh/c42")[0].body, "Kivo Wheel");
  EXPECT_EQ(MoneyManager::coins, 450);
  EXPECT_EQ(h.Find("Canvas/CoinsText")->GetComponent<ui::Label>()->text, "450");
  EXPECT_TRUE(Spin()->interactable);
  EXPECT_FALSE(h.Find("Canvas/Page/Refill")->activeSelf());
}

TEST_F(MiniGamesTest, AGuestSeesTheGuestPanelAndSendsNothing) {
  // An empty id and token make the player a guest and must be set before the page is laid out.
  // Open is of no use here: it waits for a request that a guest does not send.
  h.store().SetString(keys::kClientId, "");
  h.store().SetString(keys::kToken, "");
  server.On("GET", "/app/minigame", {.body = Attempts(3, 3)});
  Layout(Screen("WheelPage"));
  h.Advance(0.5);
  Spin()->Press();
  h.Advance(0.5);
  EXPECT_TRUE(server.RequestsTo("/app/minigame").empty());
  bool panel = false;
  for (const auto& child : h.Find("Canvas")->children())
    panel = panel || child->name().find("MainGuestPanel") != std::string::npos;
  EXPECT_TRUE(panel);
}

class ScratchTest : public MiniGamesTest {
 protected:
  std::vector<ScratchCard*> Cards() {
    return h.Find("Canvas/Page")->GetComponent<ScratchSpawner>()->Cards();
  }
  // Half of a card's cover and a little more, cleared by its own strokes.
  static void ScratchHalf(ScratchCard* card) {
    ui::ScratchCover* cover = card->scratchableImage.Get();
    // ClearAlong is called directly, so the start of the stroke has to be raised by hand. The
    // strokes then cover six tenths of the height, three rows apart: a cover 300 high would get 60
    // of them, at y = 0 to 177.
    cover->onStrokeStart.Invoke();
    const ImageData* p = cover->pixels();
    for (int y = 0; y < p->height * 6 / 10; y += 3) cover->ClearAlong(0, y, p->width - 1, y);
  }
};

TEST_F(ScratchTest, ACardIsReportedOnItsFirstStrokeAndRevealedOnTheAnswer) {
  Open("ScratchPage", 0, 1);
  auto cards = Cards();
  ASSERT_EQ(cards.size(), 3u);
  server.On("PUT", "/app/minigame", {.body = Answer("Scratch and win", 0, 505), .hold = true});
  h.Step();
  EXPECT_TRUE(cards[0]->CanScratch());
  ScratchHalf(cards[0]);
  // One card at a time.
  EXPECT_FALSE(cards[1]->CanScratch());
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  EXPECT_EQ(Reports()[0].body, "{\"miniGameName\":\"Scratch and win\",\"priceWon\":" +
                                   std::to_string(cards[0]->amount) + "}");
  h.Advance(0.5);
  // Enough of the cover is gone, yet the card stays unrevealed while the answer is held.
  EXPECT_FALSE(cards[0]->revealed);
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return cards[0]->revealed; }));
  EXPECT_FALSE(cards[0]->scratchableImage->object().activeSelf());
  EXPECT_FALSE(ScratchCard::isCurrentlyScratching);
  // No attempt left: no new card starts, and the refill shows with the data file's price.
  EXPECT_FALSE(cards[1]->CanScratch());
  EXPECT_TRUE(h.Find("Canvas/Page/Refill")->activeSelf());
  EXPECT_EQ(h.Find("Canvas/Page/Refill/Cost")->GetComponent<ui::Label>()->text, "30");
  EXPECT_EQ(MoneyManager::coins, 505);
  // A scratch card sends no ticket request, whatever it held.
  EXPECT_TRUE(server.RequestsTo("/app/clientc42").empty());
}

TEST_F(ScratchTest, ACardWithoutAnAnswerGoesBackUnderItsCover) {
  // Two attempts, so that another card can be started once the failed one has let go of the static
  // flag.
  Open("ScratchPage", 0, 2);
  server.On("PUT", "/app/minigame", {.status = 500, .body = "down"});
  auto cards = Cards();
  h.Step();
  ScratchHalf(cards[1]);
  ASSERT_TRUE(h.WaitFor([&] { return !cards[1]->attempted; }));
  EXPECT_FALSE(cards[1]->revealed);
  // No pixel stays cleared, so the amount is hidden again and the failed try gives nothing away.
  EXPECT_EQ(cards[1]->scratchableImage->clearedPixels(), 0);
  EXPECT_FALSE(ScratchCard::isCurrentlyScratching);
  EXPECT_TRUE(cards[0]->CanScratch());
}

TEST_F(ScratchTest, TheScratchRefillIsJournaledAndShowsTheAnswersBalance) {
  Open("ScratchPage", 0, 0);
  server.On("PUT", "/app/minigame/refresh/c42", {.body = Answer("Scratch and win", 3, 470)});
  auto before = Cards();
  h.Find("Canvas/Page/Refill")->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(h.WaitFor([&] { return Count() == "3"; }));
  h.Step();
  EXPECT_EQ(MoneyManager::coins, 470);
  // The journal entry records the price of 30 as a fee taken off, which matches the answer's
  // balance: 500 - 30 = 470.
  EXPECT_EQ(
      h.store().GetString(keys::kUserKivocoinsHistory),
      R"({"fee":30, "paymentType":"KIVOCOIN", "operation":"sub", "description":"Scratch Reset"})");
  // Still three cards: a refill must not add new ones to those from before.
  EXPECT_EQ(Cards().size(), 3u);
  EXPECT_FALSE(h.Find("Canvas/Page/Refill")->activeSelf());
}

}  // namespace kivo::test
