// The shop against kivo-server and its stand-in gateway, through the headless web view: the demo
// player buys a coin pack and the coins arrive once (the backend and the screen agree, also
// after a restart); a cancelled payment and a forged success address change nothing; and once
// through the real web view under Xvfb. Screenshots of the shop's tabs, the conversion
// confirmation, the payment-method panel, the web view and the results are kept in
// KIVO_SCREENSHOT_DIR when it names a folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShop = "Canvas/Pages/ShopPage/Body";

class ShopEndToEnd : public AppEndToEnd {
 protected:
  ShopEndToEnd() : AppEndToEnd("shop") {}

  // A data folder with the demo player signed in and the gateway's settings in an owner-only
  // settings file, the headless web view doing ACTION on the pay page (none: the real web view).
  fs::path ShopDataDir(const std::string& name, const std::string& action, bool closeAfter) {
    fs::path data = SignedInDataDir(name);
    httplib::Client client(url_);
    auto settings = client.Get("/dev/settings");
    auto s = nlohmann::json::parse(settings ? settings->body : "{}", nullptr, false);
    if (!s.is_object()) s = nlohmann::json::object();
    nlohmann::json file = {{"gatewayInitPaymentUrl", s.value("gatewayInitPaymentUrl", "")},
                           {"gatewayWebhookUrl", s.value("gatewayWebhookUrl", "")},
                           {"gatewayApiKey", s.value("gatewayApiKey", "")},
                           {"gatewayWalletId", s.value("gatewayWalletId", "")}};
    if (!action.empty()) {
      file["webViewHeadless"] = action;
      file["webViewHeadlessClose"] = closeAfter ? "true" : "false";
    }
    std::ofstream(data / "settings.json") << file.dump();
    fs::permissions(data / "settings.json", fs::perms::owner_read | fs::perms::owner_write);
    return data;
  }

  // The player's coins as the backend holds them; -1 without an answer.
  long long Coins() {
    nlohmann::json client = Get("/app/client");
    return client.is_object() ? client.value("balancePoint", -1LL) : -1;
  }

  std::string ShopShot(const std::string& name) const { return Shot("shop_" + name); }

  // A swipe to the right shows the tickets; right-to-left readers swipe the other way.
  std::string BuyScript(const std::string& prefix, bool rightToLeft = false) {
    std::string s;
    auto line = [&](const std::string& l) { s += l + "\n"; };
    line("wait-until-visible Canvas/Pages/MainPage 15");
    line("wait 1");
    line("wait-until-visible Canvas/Header/Burger 5");
    line("tap Canvas/Header/Burger");
    line("wait 0.6");
    line("tap Canvas/Menu/Drawer/Entries/Shop");
    line("wait-until-visible Canvas/Pages/ShopPage 5");
    line("wait 1");
    line("screenshot " + ShopShot(prefix + "_shop"));
    line(rightToLeft ? "swipe 1100 1500 300 1500 0.1" : "swipe 300 1500 1100 1500 0.1");
    line("wait 0.5");
    line("expect-visible " + std::string(kShop) + "/Tickets");
    line("screenshot " + ShopShot(prefix + "_tickets"));
    line("tap " + std::string(kShop) + "/Tickets/List/ShopConversionItem");
    line("wait-until-visible " + std::string(kShop) + "/ConfirmPopUp 5");
    line("wait 0.5");
    line("screenshot " + ShopShot(prefix + "_confirm"));
    line("tap " + std::string(kShop) + "/ConfirmPopUp/Card/Cancel");
    line("wait 0.5");
    line("tap " + std::string(kShop) + "/Tabs/Coins");
    line("wait 0.5");
    line("tap " + std::string(kShop) + "/Coins/List/ShopCoinPackItem/Buy");
    line("wait-until-visible " + std::string(kShop) + "/MethodPanel 5");
    line("wait 0.5");
    line("screenshot " + ShopShot(prefix + "_method"));
    line("tap " + std::string(kShop) + "/MethodPanel/Card/Pay");
    return s;
  }
};

TEST_F(ShopEndToEnd, ABoughtPackArrivesOnceAlsoAfterARestart) {
  fs::path data = ShopDataDir("buy", "pay", false);
  std::string script = BuyScript("en");
  script += "wait-until-visible Canvas/ShopResult/Paid 20\n";
  script += "expect-visible Canvas/Pages/ShopPage\n";
  script += "wait 0.5\n";
  script += "screenshot " + ShopShot("en_paid") + "\n";
  script += "expect-text Canvas/Header/Coins/CoinsText 1500\n";
  std::string out;
  ASSERT_EQ(RunApp(data, "EN", script, out), 0) << Tail(out);
  EXPECT_EQ(Coins(), 1500);

  // Another run: the journaled purchase is replayed and absorbed, the message is not shown again.
  std::string again =
      "wait-until-visible Canvas/Pages/MainPage 15\nwait 12\n"
      "expect-text Canvas/Header/Coins/CoinsText 1500\nexpect-hidden Canvas/ShopResult/Paid\n"
      "store-get userKivocoinsHistory\n";
  ASSERT_EQ(RunApp(data, "EN", again, out), 0) << Tail(out);
  EXPECT_EQ(Coins(), 1500);
}

TEST_F(ShopEndToEnd, ACancelledPaymentChangesNothing) {
  fs::path data = ShopDataDir("cancel", "cancel", false);
  std::string script = BuyScript("fr");
  script += "wait-until-visible Canvas/ShopResult/Failed 20\n";
  script += "wait 0.5\n";
  script += "screenshot " + ShopShot("fr_failed") + "\n";
  script += "expect-text Canvas/Header/Coins/CoinsText 1000\n";
  std::string out;
  ASSERT_EQ(RunApp(data, "FR", script, out), 0) << Tail(out);
  EXPECT_EQ(Coins(), 1000);
}

TEST_F(ShopEndToEnd, AForgedSuccessAddressCreditsNothing) {
  // The window goes to a success address of another payment, then the player closes it.
  fs::path data = ShopDataDir("forged", url_ + "/gateway/result/success?payment_ref=forged", true);
  std::string script = BuyScript("ar", true);
  script += "wait 3\n";
  script += "expect-log The payment window closed before the payment ended.\n";
  script += "expect-hidden Canvas/ShopResult/Paid\n";
  std::string out;
  ASSERT_EQ(RunApp(data, "AR", script, out), 0) << Tail(out);
  EXPECT_EQ(Coins(), 1000);
}

// The real kivo-webview (WebKitGTK) on a virtual display, opened by the app: the pay page is
// shown, its Pay element pressed, and the payment completes as with the headless program.
TEST_F(ShopEndToEnd, ThePaymentCompletesInTheRealWebViewUnderXvfb) {
  if (!fs::exists(BinDir() / "kivo-webview"))
    GTEST_SKIP() << "WebKitGTK 4.1 is not installed (libwebkit2gtk-4.1-dev): kivo-webview is not "
                    "built";
  const fs::path xvfb = "/usr/bin/Xvfb";
  ASSERT_TRUE(fs::exists(xvfb)) << "Xvfb is missing (package xvfb)";
  // Xvfb names the free display it took on its output (-displayfd).
  ChildProcess display(
      {xvfb.string(), "-displayfd", "1", "-screen", "0", "1024x800x24", "-nolisten", "tcp"},
      dir_ / "xvfb.txt", dir_ / "xvfb.err");
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.empty() && std::chrono::steady_clock::now() < deadline) {
    std::string out = ReadWholeFile(dir_ / "xvfb.txt");
    if (out.find('\n') != std::string::npos) number = out.substr(0, out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadWholeFile(dir_ / "xvfb.err");
  // The app passes its environment to the web view program.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);

  fs::path data = ShopDataDir("window", "", false);
  std::string script = BuyScript("window");
  // The page loads in real time; the script's waits follow the paced frames.
  script += "wait 12\n";
  script += "web-view-snapshot " + ShopShot("window_pay_page") + "\n";
  script += "wait 2\n";
  script += "web-view-press pay\n";
  script += "wait-until-visible Canvas/ShopResult/Paid 60\n";
  script += "wait 0.5\n";
  script += "screenshot " + ShopShot("window_paid") + "\n";
  std::string out;
  int status = RunApp(data, "EN", script, out);
  unsetenv("DISPLAY");
  display.Stop();
  ASSERT_EQ(status, 0) << Tail(out);
  EXPECT_EQ(Coins(), 1500);
}

}  // namespace
}  // namespace kivo::test
