// The real kivo-webview (WebKitGTK) on a virtual display (Xvfb, software rendering): it shows
// kivo-server's pay page, the Pay element is pressed, and the payment completes. Screenshots
// of the window are kept in build/<preset>/screenshots/webview/ to be looked at: a blank page
// is the known failure of WebKit without a GPU.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/image_codec.h"
#include "engine/platform/web_view.h"
#include "engine/runtime/settings.h"
#include "tests/engine/platform/gateway_payment.h"
#include "tests/support/child_process.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// How many distinct colours the picture holds (a blank page has one or two).
size_t Colours(const fs::path& png) {
  std::string bytes = Slurp(png);
  auto image = DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!image) return 0;
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < image->rgba.size() && colours.size() < 64; i += 4)
    colours.insert(image->rgba[i] << 16 | image->rgba[i + 1] << 8 | image->rgba[i + 2]);
  return colours.size();
}

TEST(WebViewWindow, PaysOnTheGatewayPageByPressingPay) {
  const fs::path program = test::BinDir() / "kivo-webview";
  if (!fs::exists(program))
    GTEST_SKIP() << "WebKitGTK 4.1 is not installed (libwebkit2gtk-4.1-dev): kivo-webview is "
                    "not built, so the real web view cannot be tried";
  const fs::path xvfb = "/usr/bin/Xvfb";
  ASSERT_TRUE(fs::exists(xvfb)) << "Xvfb is missing (package xvfb)";

  const fs::path dir =
      fs::temp_directory_path() / ("kivo-webview-window-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path shots = test::BinDir().parent_path() / "screenshots" / "webview";
  fs::create_directories(shots);
  for (const char* name : {"pay_page.png", "paid.png"}) fs::remove(shots / name);

  // Xvfb names the free display it took on its output (-displayfd).
  test::ChildProcess display(
      {xvfb.string(), "-displayfd", "1", "-screen", "0", "1024x800x24", "-nolisten", "tcp"},
      dir / "xvfb.txt", dir / "xvfb.err");
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.empty() && std::chrono::steady_clock::now() < deadline) {
    std::string out = Slurp(dir / "xvfb.txt");
    if (out.find('\n') != std::string::npos) number = out.substr(0, out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << Slurp(dir / "xvfb.err");
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);

  test::DevServer server(dir);
  ASSERT_FALSE(server.url().empty());
  auto payment = test::StartGatewayPayment(server.url());
  ASSERT_TRUE(payment);

  Settings::Install(Settings());
  test::Harness h;
  ProgramWebView view;
  std::vector<std::string> addresses;
  bool closed = false;
  ASSERT_TRUE(view.Available());
  ASSERT_TRUE(view.Open(payment->payUrl,
                        {.onAddress = [&](const std::string& url) { addresses.push_back(url); },
                         .onClosed = [&] { closed = true; }}));

  // The first address shows when the load starts; the page has loaded once its window can be
  // grabbed with more than a blank in it.
  const double kWait = 60;
  ASSERT_TRUE(h.WaitFor([&] { return !addresses.empty(); }, kWait));
  // A redirect shows its address before the new page paints: a shot counts once it differs
  // from the one before.
  auto shot = [&](const char* name, const std::string& before = {}) {
    fs::path png = shots / name;
    auto next = std::chrono::steady_clock::now();
    return h.WaitFor(
        [&] {
          if (fs::exists(png) && Colours(png) > 8 && Slurp(png) != before) return true;
          if (std::chrono::steady_clock::now() >= next) {
            view.Snapshot(png.string());
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
          }
          return false;
        },
        kWait, test::Harness::kFollowRealClock);
  };
  EXPECT_TRUE(shot("pay_page.png")) << "the pay page stays blank";

  ASSERT_TRUE(view.Press("pay"));
  ASSERT_TRUE(h.WaitFor(
      [&] {
        return !addresses.empty() && addresses.back().find("/gateway/result/") != std::string::npos;
      },
      kWait));
  // The same lines as the headless program's.
  EXPECT_EQ(addresses,
            (std::vector<std::string>{payment->payUrl, server.url() + "/gateway/result/success" +
                                                           "?payment_ref=" + payment->paymentRef}));
  EXPECT_EQ(test::GatewayPaymentStatus(server.url(), payment->paymentRef), "completed");
  EXPECT_TRUE(shot("paid.png", Slurp(shots / "pay_page.png"))) << "the result page stays blank";
  EXPECT_FALSE(closed);

  view.Close();
  EXPECT_FALSE(view.IsOpen());
  unsetenv("DISPLAY");
  server.Stop();
  display.Stop();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kivo
