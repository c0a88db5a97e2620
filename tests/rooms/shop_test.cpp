/*
 * Checks the shop from pack data to money movements: which packs load, which web address ends a
 * payment, how a payment runs and how tickets become coins. The data and address tests call static
 * functions directly, while the fixtures lay out scenes against a scripted server. A payment goes
 * from Pay through the gateway's init answer to an opened page, and Show then feeds addresses
 * until one ends it. A conversion goes from the popup's confirm button through a PUT to the
 * backend. TransactionStatus is static and outlives a scene, so ShopTest resets it before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/api.h"
#include "core/store_keys.h"
#include "engine/platform/recording_platform.h"
#include "engine/runtime/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"
#include "rooms/payment_address.h"
#include "rooms/shop_button.h"
#include "rooms/shop_data.h"
#include "rooms/shop_spawner.h"
#include "rooms/swipe_controller_shop.h"
#include "rooms/transaction_status.h"
#include "rooms/web_view_manager.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

constexpr std::string_view kPayUrl = "https://pay.example/gateway/pay/r1";

TEST(ShopData, TheShippedPacksAllLoad) {
  std::vector<std::string> refused;
  // Reads the real asset files, so a change to the shipped packs must be matched by the counts and
  // amounts expected here.
  ShopData data = ShopData::Load(KIVO_ASSETS_DIR, refused);
  // The streamed message is evaluated only on failure, when the list has an entry for front() to
  // return.
  EXPECT_TRUE(refused.empty()) << refused.front();
  ASSERT_EQ(data.myShopButtons.size(), 3u);
  EXPECT_EQ(data.myShopButtons[0].amountBeforeConversion, 10);
  EXPECT_EQ(data.myShopButtons[0].amountAfterConversion, 100);
  EXPECT_EQ(data.myShopButtons[0].MoneyType, ParticipationMethod::KivoCoins);
  ASSERT_EQ(data.coinPacks.size(), 3u);
  EXPECT_EQ(data.coinPacks[1].costEnMillimes, 10000);
  EXPECT_EQ(data.coinPacks[1].amountToGet, 1100);
}

// Each case breaks one rule and expects exactly one refusal line. In the first, pack 0 is refused
// for its MoneyType while pack 1 stays, so one conversion pack is kept. Of two coin packs priced
// 5000, the later one is refused and the one giving 500 stays. A value of the wrong type, or text
// that is not JSON, is reported by file name instead of by pack number.
TEST(ShopData, PacksThatCannotBeOfferedAreLeftOutAndNamed) {
  struct Case {
    const char* conversions;
    const char* coins;
    size_t conversionsKept, coinsKept;
    const char* refusal;  // a part of the one refusal line
  } cases[] = {
      // Paid in coins for a ticket gain: the backend would charge tickets for it.
      {R"({"packs": [{"amountBeforeConversion": 10, "amountAfterConversion": 100, "MoneyType": 2},
                     {"amountBeforeConversion": 5, "amountAfterConversion": 50, "MoneyType": 1}]})",
       R"({"packs": []})", 1, 0, "conversion pack 0: only ticket-to-coin"},
      {R"({"packs": [{"amountBeforeConversion": 0, "amountAfterConversion": 100, "MoneyType": 1}]})",
       R"({"packs": []})", 0, 0, "both amounts must be positive"},
      {R"({"packs": []})",
       R"({"packs": [{"costEnMillimes": 5000, "amountToGet": 500},
                     {"costEnMillimes": 5000, "amountToGet": 900}]})",
       0, 1, "coin pack 1: another pack has the same price"},
      {R"({"packs": []})", R"({"packs": [{"costEnMillimes": -1, "amountToGet": 500}]})", 0, 0,
       "must be positive"},
      {R"({"packs": [{"amountBeforeConversion": "ten"}]})", R"({"packs": []})", 0, 0,
       "data/conversion_packs.json"},
      {R"({"packs": []})", "not json", 0, 0, "data/coin_packs.json"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> refused;
    ShopData data = ShopData::Parse(c.conversions, c.coins, refused);
    EXPECT_EQ(data.myShopButtons.size(), c.conversionsKept) << c.refusal;
    EXPECT_EQ(data.coinPacks.size(), c.coinsKept) << c.refusal;
    ASSERT_EQ(refused.size(), 1u) << c.refusal;
    EXPECT_NE(refused[0].find(c.refusal), std::string::npos) << refused[0];
  }
}

// An address must share the pay page's scheme, host and port; the case of the host does not
// matter, and text before an @ is user info, not the host. Success needs payment_ref to equal r1,
// while a failure may leave the reference out but may not name another payment. The parameter name
// must match whole, so xpayment_ref=r1 counts as no reference.
TEST(PaymentAddress, OnlyThePathOfAGatewayAddressForThisPaymentEndsIt) {
  struct Case {
    const char* address;
    PaymentEnd end;
  } cases[] = {
      {"https://pay.example/gateway/result/success?payment_ref=r1", PaymentEnd::Success},
      {"https://PAY.example/gateway/result/success?payment_ref=r1#top", PaymentEnd::Success},
      {"https://pay.example/gateway/result/failure?payment_ref=r1", PaymentEnd::Failure},
      {"https://pay.example/gateway/result/failure", PaymentEnd::Failure},
      // Both words: success is looked for first.
      {"https://pay.example/success/failure?payment_ref=r1", PaymentEnd::Success},
      // The words count in the path only.
      {"https://pay.example/help?topic=success&payment_ref=r1", PaymentEnd::None},
      {"https://pay.example/gateway/pay/r1?next=failure", PaymentEnd::None},
      {"https://pay.example/gateway/pay/r1", PaymentEnd::None},
      // Another host, or another host posing as the gateway.
      {"https://evil.example/gateway/result/success?payment_ref=r1", PaymentEnd::None},
      {"https://pay.example@evil.example/success?payment_ref=r1", PaymentEnd::None},
      {"http://pay.example/gateway/result/success?payment_ref=r1", PaymentEnd::None},
      {"https://pay.example:8443/gateway/result/success?payment_ref=r1", PaymentEnd::None},
      // Another payment's end, or a success that names none.
      {"https://pay.example/gateway/result/success?payment_ref=r2", PaymentEnd::None},
      {"https://pay.example/gateway/result/failure?payment_ref=r2", PaymentEnd::None},
      {"https://pay.example/gateway/result/success", PaymentEnd::None},
      {"https://pay.example/gateway/result/success?xpayment_ref=r1", PaymentEnd::None},
      {"javascript:alert('success')", PaymentEnd::None},
      {"", PaymentEnd::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaymentAddress::Classify(c.address, kPayUrl, "r1"), c.end) << c.address;
  // A gateway that gives no reference is not asked for one.
  EXPECT_EQ(PaymentAddress::Classify("https://pay.example/ok/success", kPayUrl, ""),
            PaymentEnd::Success);
}

// The payment window's manager with its messages, and one coin pack.
constexpr std::string_view kPaymentScene = R"({"roots": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Result", "prefab": "ShopResult"},
    {"name": "Panel", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "Pack", "components": [
      {"type": "RectTransform"},
      {"type": "ShopButton", "costEnMillimes": 5000, "amountToGet": 500,
       "payementMethodPanel": "@Canvas/Panel", "myWebViewManager": "@Canvas/Result#WebViewManager"}]}]}]})";

// Adds gateway settings and a recording platform to the signed-in world. manager and pack stay
// null until OpenPayment has laid out the scene; they belong to that scene, not to the fixture.
class ShopTest : public RoomsTest {
 protected:
  ShopTest() {
    TransactionStatus::ResetStatus();
    Settings s;
    s.Set("gatewayInitPaymentUrl", server.Url("/gateway/init"));
    s.Set("gatewayApiKey", "key-123");
    s.Set("gatewayWalletId", "773237a0fecd4ff15abe0866");
    s.Set("gatewayWebhookUrl", "https://kivo.example/app/payment/notification");
    Settings::Install(s);
    server.On("GET", "/app/client", {.body = R"({"balancePoint": 100, "balanceTicket": 20})"});
  }
  ~ShopTest() override { TransactionStatus::ResetStatus(); }

  // Waiting for the balance of 100 first makes later sums exact: a credit of 500 must end at 600.
  void OpenPayment() {
    Layout(kPaymentScene);
    ASSERT_TRUE(h.WaitFor([] { return MoneyManager::coins == 100; }));
    manager = h.Find("Canvas/Result")->GetComponent<WebViewManager>();
    pack = h.Find("Canvas/Pack")->GetComponent<ShopButton>();
  }
  // opened keeps the pages of earlier payments, so on a second payment this returns at once and
  // the caller has to wait for the count to grow.
  void PayAndWaitForWindow() {
    pack->Pay();
    ASSERT_TRUE(h.WaitFor([&] { return !platform.webView->opened.empty(); }));
  }
  bool Shown(std::string_view message) {
    Object* o = h.Find(std::string("Canvas/Result/") + std::string(message));
    return o && o->activeSelf();
  }
  void Gateway(ScriptedAnswer answer) { server.On("POST", "/gateway/init", std::move(answer)); }

  RecordingPlatform platform;
  WebViewManager* manager = nullptr;
  ShopButton* pack = nullptr;
};

TEST_F(ShopTest, APaymentOpensThePayPageAndEndsOnlyOnThisPaymentsSuccess) {
  Gateway({.body = R"({"payUrl": "https://pay.example/gateway/pay/r1", "paymentRef": "r1"})"});
  OpenPayment();
  PayAndWaitForWindow();
  auto sent = server.RequestsTo("/gateway/init");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header("x-api-key"), "key-123");
  // The backend credits the payment to the client its notification address names.
  auto body = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(body["amount"], 5000);
  EXPECT_EQ(body["webhook"], "https://kivo.example/app/payment/notification?clientId=c42");
  EXPECT_EQ(platform.webView->opened, std::vector<std::string>{std::string(kPayUrl)});
  EXPECT_TRUE(manager->isCurrentlyPaying);

  // A second Pay while paying brings the window back and sends nothing.
  pack->Pay();
  h.Frames(3);
  EXPECT_EQ(platform.webView->raises, 1);
  EXPECT_EQ(server.RequestsTo("/gateway/init").size(), 1u);

  // Every address is checked in order; none of these ends the payment.
  for (const char* url : {"https://pay.example/help?about=success",
                          "https://evil.example/gateway/result/success?payment_ref=r1",
                          "https://pay.example/gateway/result/success?payment_ref=other"})
    platform.webView->Show(url);
  EXPECT_TRUE(manager->isCurrentlyPaying);
  EXPECT_EQ(MoneyManager::coins, 100);

  // The matching address ends the payment inside Show, as no frame runs before the checks. The
  // wallet goes from 100 by the pack's amountToGet of 500 to 600, without a backend answer being
  // awaited.
  platform.webView->Show("https://pay.example/gateway/result/success?payment_ref=r1");
  EXPECT_FALSE(manager->isCurrentlyPaying);
  EXPECT_EQ(platform.webView->closes, 1);
  EXPECT_EQ(MoneyManager::coins, 600);
  EXPECT_NE(h.store().GetString(keys::kUserKivocoinsHistory).find("Kivocoins Purchase"),
            std::string::npos);
  EXPECT_EQ(TransactionStatus::CurrentStatus, TransactionStatus::Status::Successful);
}

TEST_F(ShopTest, AFailureAddressCreditsNothing) {
  Gateway({.body = R"({"payUrl": "https://pay.example/gateway/pay/r1", "paymentRef": "r1"})"});
  OpenPayment();
  PayAndWaitForWindow();
  platform.webView->Show("https://pay.example/gateway/result/failure?payment_ref=r1");
  EXPECT_FALSE(manager->isCurrentlyPaying);
  EXPECT_EQ(MoneyManager::coins, 100);
  EXPECT_EQ(h.store().GetString(keys::kUserKivocoinsHistory), "");
  EXPECT_EQ(TransactionStatus::CurrentStatus, TransactionStatus::Status::Failed);
}

TEST_F(ShopTest, ClosingTheWindowEndsTheWatchAndReadsTheBalancesAgain) {
  Gateway({.body = R"({"payUrl": "https://pay.example/gateway/pay/r1", "paymentRef": "r1"})"});
  OpenPayment();
  PayAndWaitForWindow();
  platform.webView->Show(std::string(kPayUrl));
  // Loading the scene has already requested the balances, so the reload is recognised by the count
  // rising above this one.
  size_t loads = server.RequestsTo("/app/client").size();
  // Closing the window is neither a success nor a failure, so the status is NotAttempted and no
  // result is left for the next scene to show.
  platform.webView->EndByPlayer();
  EXPECT_FALSE(manager->isCurrentlyPaying);
  EXPECT_EQ(TransactionStatus::CurrentStatus, TransactionStatus::Status::NotAttempted);
  // The backend may have credited a payment made before the window closed.
  EXPECT_TRUE(h.WaitFor([&] { return server.RequestsTo("/app/client").size() > loads; }));
  // A new payment can start.
  PayAndWaitForWindow();
  EXPECT_TRUE(h.WaitFor([&] { return platform.webView->opened.size() == 2; }));
  EXPECT_EQ(server.RequestsTo("/gateway/init").size(), 2u);
}

// The web view is checked before the gateway is asked, so the first case expects no init request,
// while the others expect one each. A refused status, an unreadable body, an absent payUrl and one
// that is not a web address all end in the same StartFailed message, with no window opened and no
// payment left running.
TEST_F(ShopTest, NoPaymentStartsWithoutAWindowOrAPayPage) {
  struct Case {
    const char* what;
    bool available;
    ScriptedAnswer gateway;
    const char* message;
    size_t initiations;
  } cases[] = {
      {"no web view here",
       false,
       {.body = R"({"payUrl": "https://pay.example/p"})"},
       "Unavailable",
       0},
      {"gateway refuses",
       true,
       {.status = 401, .body = R"({"message":"bad key"})"},
       "StartFailed",
       1},
      {"unreadable answer", true, {.body = "<html>oops</html>"}, "StartFailed", 1},
      {"no pay page", true, {.body = R"({"paymentRef": "r1"})"}, "StartFailed", 1},
      {"pay page not on the web",
       true,
       {.body = R"({"payUrl": "file:///etc/passwd"})"},
       "StartFailed",
       1},
  };
  OpenPayment();
  for (const Case& c : cases) {
    // The server remembers requests across cases, so only the difference belongs to this one.
    size_t before = server.RequestsTo("/gateway/init").size();
    platform.webView->available = c.available;
    Gateway(c.gateway);
    pack->Pay();
    EXPECT_TRUE(h.WaitFor([&] { return Shown(c.message); })) << c.what;
    EXPECT_EQ(server.RequestsTo("/gateway/init").size() - before, c.initiations) << c.what;
    EXPECT_TRUE(platform.webView->opened.empty()) << c.what;
    EXPECT_FALSE(manager->isCurrentlyPaying) << c.what;
    // Gives the message time to hide. Four cases in a row expect StartFailed, and one still on
    // screen would satisfy the next case's wait before its own payment was tried.
    h.Advance(5);
  }
}

// The result is set before the scene exists and read by the new scene, the way it crosses a
// reload. Showing it puts the status back to NotAttempted, so a scene built again afterwards shows
// nothing.
TEST_F(ShopTest, ThePaymentStatusShowsOnceAfterTheReload) {
  constexpr std::string_view kResult = R"({"roots": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Result", "prefab": "ShopResult"}]}]})";
  TransactionStatus::SetSuccess();
  Layout(kResult);
  h.Frames(3);
  EXPECT_TRUE(Shown("Paid"));
  EXPECT_FALSE(Shown("Failed"));
  EXPECT_EQ(TransactionStatus::CurrentStatus, TransactionStatus::Status::NotAttempted);
  h.Advance(5);
  EXPECT_FALSE(Shown("Paid"));
  // A later visit shows nothing.
  h.world().Destroy(h.Find("Canvas"));
  // The step completes the removal, so that the lookups below reach the new Canvas rather than the
  // old one of the same name.
  h.Step();
  Layout(kResult);
  h.Frames(3);
  EXPECT_FALSE(Shown("Paid"));

  TransactionStatus::SetFailure();
  h.world().Destroy(h.Find("Canvas"));
  h.Step();
  Layout(kResult);
  h.Frames(3);
  EXPECT_TRUE(Shown("Failed"));
  EXPECT_EQ(TransactionStatus::CurrentStatus, TransactionStatus::Status::NotAttempted);
}

constexpr std::string_view kShopScene = R"({"roots": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Shop", "prefab": "ShopPage"}]}]})";

// Uses the whole ShopPage prefab instead of a single pack. Shown here hides the one from ShopTest
// and looks under Canvas/Shop.
class ConversionTest : public ShopTest {
 protected:
  // Scripts the ticket balance before the layout, because the wallet requests it on loading; this
  // answer replaces the one set by the constructor.
  void Open(int tickets) {
    server.On(
        "GET", "/app/client",
        {.body = R"({"balancePoint": 100, "balanceTicket": )" + std::to_string(tickets) + "}"});
    Layout(kShopScene);
    ASSERT_TRUE(h.WaitFor([&] { return MoneyManager::tickets == tickets; }));
    spawner = h.Find("Canvas/Shop")->GetComponent<ShopSpawner>();
    confirm = h.Find("Canvas/Shop/ConfirmPopUp/Card/Confirm")->GetComponent<ui::Button>();
  }
  bool Shown(std::string_view name) {
    Object* o = h.Find(std::string("Canvas/Shop/") + std::string(name));
    return o && o->activeSelf();
  }
  ShopButtons Pack() const { return spawner->shopData.myShopButtons.at(0); }  // 10 for 100
  size_t Conversions() { return server.RequestsTo("/app/client/convert/c42").size(); }

  ShopSpawner* spawner = nullptr;
  ui::Button* confirm = nullptr;
};

TEST_F(ConversionTest, TheItemsComeFromTheShopData) {
  Open(20);
  EXPECT_EQ(h.Find("Canvas/Shop/Tickets/List")->children().size(), 3u);
  EXPECT_EQ(h.Find("Canvas/Shop/Coins/List")->children().size(), 3u);
  spawner->OpenPopUp(Pack());
  EXPECT_TRUE(Shown("ConfirmPopUp"));
  EXPECT_EQ(
      h.Find("Canvas/Shop/ConfirmPopUp/Card/Trade/Paid/Value")->GetComponent<ui::Label>()->text,
      "10");
}

TEST_F(ConversionTest, ThePositiveMessageWaitsForTheBackendsAnswer) {
  // Holding the answer freezes the conversion between request and reply, so the state in between
  // can be checked.
  server.On("PUT", "/app/client/convert/c42",
            {.body = R"({"balancePoint": 200, "balanceTicket": 10})", .hold = true});
  Open(20);
  spawner->OpenPopUp(Pack());
  confirm->Press();
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  h.Frames(3);
  EXPECT_FALSE(Shown("Converted"));
  EXPECT_FALSE(confirm->interactable);
  confirm->Press();  // ignored while one waits
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return Shown("Converted"); }));
  EXPECT_FALSE(Shown("NotConverted"));
  EXPECT_TRUE(confirm->interactable);
  EXPECT_FALSE(Shown("ConfirmPopUp"));
  // One request in all shows that the second press was dropped, not queued until the release.
  EXPECT_EQ(Conversions(), 1u);
  EXPECT_EQ(server.RequestsTo("/app/client/convert/c42")[0].body,
            R"({"ticketNumber":10,"kivoCoinNumber":100})");
}

// The first two cases must stop before any request: 9 tickets cannot pay 10, and a wallet PUT
// already running blocks another. The third is sent and answered with 400. Its body still claims
// 10 tickets, so a balance left at 20 shows that a refused answer is not applied.
TEST_F(ConversionTest, ARefusedDroppedOrUnaffordableConversionShowsTheNegativeMessage) {
  struct Case {
    const char* what;
    int tickets;
    bool putRunning;
    int status;
    size_t sent;
  } cases[] = {
      {"9 tickets for a pack of 10", 9, false, 200, 0},
      {"another wallet request under way", 20, true, 200, 0},
      {"refused by the backend", 20, false, 400, 1},
  };
  for (const Case& c : cases) {
    server.On("PUT", "/app/client/convert/c42",
              {.status = c.status, .body = R"({"balancePoint": 200, "balanceTicket": 10})"});
    Open(c.tickets);
    size_t before = Conversions();
    Api::isPutRunning = c.putRunning;
    spawner->OpenPopUp(Pack());
    confirm->Press();
    EXPECT_TRUE(h.WaitFor([&] { return Shown("NotConverted"); })) << c.what;
    Api::isPutRunning = false;
    // With the flag down, a conversion that had been queued rather than dropped would go out in
    // these frames.
    h.Frames(5);
    EXPECT_FALSE(Shown("Converted")) << c.what;
    EXPECT_EQ(Conversions() - before, c.sent) << c.what;
    EXPECT_EQ(MoneyManager::tickets, c.tickets) << c.what;
    EXPECT_TRUE(confirm->interactable) << c.what;
    // Open lays out both roots again, so both have to go, or the next case would find two of each.
    h.world().Destroy(h.Find("Canvas"));
    h.world().Destroy(h.Find("Wallet"));
    h.Step();
  }
}

// The limit is strict: with a threshold of 150 a move of 150 keeps the tab and 151 switches it.
// Moving right shows tickets and moving left goes back to coins.
TEST_F(ConversionTest, ASwipeLongerThanTheThresholdSwitchesTheTab) {
  Open(20);
  auto* tabs = h.Find("Canvas/Shop")->GetComponent<SwipeControllerShop>();
  tabs->threshHold = 150;
  // Stepping after the press and again after the release puts the two in separate frames.
  auto swipe = [&](float dx) {
    h.world().input().PointerDown(0, {600, 1200});
    h.Step();
    h.world().input().PointerUp(0, {600 + dx, 1200});
    h.Step();
  };
  EXPECT_FALSE(tabs->ticketsShown());
  swipe(150);
  EXPECT_FALSE(tabs->ticketsShown());
  swipe(151);
  EXPECT_TRUE(tabs->ticketsShown());
  EXPECT_TRUE(h.Find("Canvas/Shop/Tickets")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Shop/Coins")->activeSelf());
  swipe(-151);
  EXPECT_FALSE(tabs->ticketsShown());
}

}  // namespace
}  // namespace kivo::test
