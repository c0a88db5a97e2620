/*
 * Follows a web view from opening an address to its end and checks what the caller's listener
 * hears. ProgramWebView shows the page in a separate program whose reports arrive while frames
 * run, so tests wait through the harness before comparing. The HeadlessWebView tests share one
 * development server, start payments on it and choose through Settings what the program does with
 * the page; those settings must be installed before Open. The last two tests need no server.
 */
#include "engine/platform/web_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/recording_platform.h"
#include "engine/runtime/settings.h"
#include "tests/engine/platform/gateway_payment.h"
#include "tests/support/child_process.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// What a listener heard, in order: "url ADDRESS" lines and "closed".
struct Heard {
  std::vector<std::string> events;
  // The closures hold this object's address, so events go to this Heard and not to a copy of it.
  WebViewListener Listener() {
    return {.onAddress = [this](const std::string& url) { events.push_back("url " + url); },
            .onClosed = [this] { events.push_back("closed"); }};
  }
};

// Replaces the whole of Settings with just the given values. The end of the scope installs empty
// settings, not the earlier ones, so scopes cannot be nested.
class SettingsScope {
 public:
  explicit SettingsScope(std::vector<std::pair<std::string, std::string>> values) {
    Settings s;
    for (auto& [k, v] : values) s.Set(k, v);
    Settings::Install(std::move(s));
  }
  ~SettingsScope() { Settings::Install(Settings()); }
};

// The desktop facility driving kivo-webview-headless against kivo-server's pay page.
class HeadlessWebView : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tests share one server process. The process id in the
  // directory name keeps test programs running at the same time apart.
  static void SetUpTestSuite() {
    dir_ =
        new fs::path(fs::temp_directory_path() / ("kivo-webview-test-" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    server_ = new test::DevServer(*dir_);
  }
  static void TearDownTestSuite() {
    // The server was given this directory, so it is ended before the directory is removed.
    delete server_;
    fs::remove_all(*dir_);
    delete dir_;
  }
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an empty
  // address.
  void SetUp() override { ASSERT_FALSE(server_->url().empty()) << "kivo-server did not start"; }
  const std::string& base() const { return server_->url(); }

  test::GatewayPayment Payment() {
    auto p = test::StartGatewayPayment(base());
    EXPECT_TRUE(p) << "the gateway refused the payment";
    // After a refusal the test goes on with an empty payUrl, which Open refuses, so it stops at
    // its own ASSERT.
    return p.value_or(test::GatewayPayment{});
  }

  static fs::path* dir_;
  static test::DevServer* server_;
};
fs::path* HeadlessWebView::dir_ = nullptr;
test::DevServer* HeadlessWebView::server_ = nullptr;

TEST_F(HeadlessWebView, ReportsEveryAddressOfAPaymentInOrderAndTheGatewayAgrees) {
  struct Case {
    const char* action;
    const char* result;  // where the gateway's redirect lands
    const char* status;
  };
  const Case cases[] = {{"pay", "success", "completed"}, {"cancel", "failure", "cancelled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    SettingsScope settings({{std::string(kWebViewHeadlessSetting), c.action}});
    test::Harness h;
    ProgramWebView view;
    Heard heard;
    auto payment = Payment();
    ASSERT_TRUE(view.Available());
    ASSERT_TRUE(view.Open(payment.payUrl, heard.Listener()));
    ASSERT_TRUE(h.WaitFor([&] { return heard.events.size() >= 2; }));
    // The extra frames give a surplus address time to arrive, which would then break the
    // comparison below.
    h.Frames(3);
    // The form's own address never shows: it is answered with a redirect, as in WebKit.
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"url " + payment.payUrl,
                                        "url " + base() + "/gateway/result/" + c.result +
                                            "?payment_ref=" + payment.paymentRef}));
    // Asks the server itself, so the result does not rest on the view's reports alone.
    EXPECT_EQ(test::GatewayPaymentStatus(base(), payment.paymentRef), c.status);
    EXPECT_TRUE(view.IsOpen());
    view.Close();
    EXPECT_FALSE(view.IsOpen());
  }
}

TEST_F(HeadlessWebView, PressingThePayElementCompletesThePayment) {
  // With "show" the page is left as it is after loading, so one address is heard until the test
  // presses something.
  SettingsScope settings({{std::string(kWebViewHeadlessSetting), "show"}});
  test::Harness h;
  ProgramWebView view;
  Heard heard;
  auto payment = Payment();
  ASSERT_TRUE(view.Open(payment.payUrl, heard.Listener()));
  ASSERT_TRUE(h.WaitFor([&] { return heard.events.size() == 1; }));
  ASSERT_TRUE(view.Press("pay"));
  ASSERT_TRUE(h.WaitFor([&] { return heard.events.size() == 2; }));
  EXPECT_NE(heard.events.back().find("/gateway/result/success"), std::string::npos);
  // An element name with a quote in it would end the string if it were pasted into a script, so
  // Press must refuse it.
  EXPECT_FALSE(view.Press("pay');alert('x"));
  EXPECT_EQ(test::GatewayPaymentStatus(base(), payment.paymentRef), "completed");
}

TEST_F(HeadlessWebView, TheEndOfTheProgramIsReportedOnceAfterItsAddresses) {
  SettingsScope settings({{std::string(kWebViewHeadlessSetting), "cancel"},
                          {std::string(kWebViewHeadlessCloseSetting), "true"}});
  test::Harness h;
  ProgramWebView view;
  Heard heard;
  auto payment = Payment();
  ASSERT_TRUE(view.Open(payment.payUrl, heard.Listener()));
  ASSERT_TRUE(h.WaitFor([&] { return !view.IsOpen(); }));
  // The view is already closed here; a second "closed" would arrive in these frames and raise the
  // count above 3, which is the pay page, the result page and the end.
  h.Frames(3);
  ASSERT_EQ(heard.events.size(), 3u);
  EXPECT_NE(heard.events[1].find("/gateway/result/failure"), std::string::npos);
  EXPECT_EQ(heard.events[2], "closed");
  EXPECT_TRUE(h.log().Contains("Web view: the window closed"));
}

// One window at a time; Close silences the listener; an owner that goes takes its window.
TEST_F(HeadlessWebView, OneWindowAtATimeClosedByTheAppOrWithItsOwner) {
  SettingsScope settings({{std::string(kWebViewHeadlessSetting), "show"}});
  test::Harness h;
  ProgramWebView view;
  Heard first, second;
  auto payment = Payment();
  ASSERT_TRUE(view.Open(payment.payUrl, first.Listener()));
  // The second Open returns false and raises the existing window instead. Its listener is dropped,
  // as the empty second.events confirms.
  EXPECT_FALSE(view.Open(payment.payUrl, second.Listener()));
  EXPECT_TRUE(h.log().Contains("already open; raising it"));
  EXPECT_TRUE(view.Raise());
  ASSERT_TRUE(h.WaitFor([&] { return first.events.size() == 1; }));
  view.Close();
  EXPECT_FALSE(view.Raise());
  h.Frames(5);
  // The count stays at the one address: a Close by the app brings no "closed" event, unlike a
  // window that ends by itself.
  EXPECT_EQ(first.events.size(), 1u) << "nothing is heard after Close";
  EXPECT_TRUE(second.events.empty());

  // The optional lets the test destroy the owner at a chosen moment with reset(), while the view
  // holds only its token.
  std::optional<Lifetime> owner(std::in_place);
  ASSERT_TRUE(view.Open(payment.payUrl, second.Listener(), owner->Token()));
  owner.reset();
  // The view notices the missing owner while frames run, not inside reset(), so the test has to
  // wait.
  ASSERT_TRUE(h.WaitFor([&] { return !view.IsOpen(); }));
  EXPECT_TRUE(second.events.empty());
  EXPECT_TRUE(h.log().Contains("its owner is gone"));
}

TEST_F(HeadlessWebView, OnlyWebAddressesOpenInTheFacilityAndInThePrograms) {
  test::Harness h;
  ProgramWebView view;
  Heard heard;
  for (const char* url :
       {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "about:blank", ""}) {
    EXPECT_FALSE(view.Open(url, heard.Listener())) << url;
    EXPECT_FALSE(view.IsOpen());
  }
  EXPECT_TRUE(h.log().Contains("refused to open an address that is not http or https"));
  // The programs must check the address themselves as well, since they can be started without the
  // facility. One that is not built is passed over.
  for (const char* program : {"kivo-webview-headless", "kivo-webview"}) {
    fs::path path = test::BinDir() / program;
    if (!fs::exists(path)) continue;
    test::ChildProcess child({path.string(), "--", "file:///etc/passwd"}, *dir_ / "refused.txt");
    EXPECT_EQ(child.Wait(), 2) << program;
    EXPECT_EQ(fs::file_size(*dir_ / "refused.txt") > 0, true);
  }
}

TEST(WebView, SaysSoWhenNoWindowCanOpen) {
  test::Harness h;
  struct Case {
    std::string program;
    const char* log;
  };
  const Case cases[] = {
      {"/nonexistent/kivo-webview", "the web view program is not built here"},
      // The windowed program with no display to show it on.
      {(test::BinDir() / "kivo-webview").string(), "no display"},
  };
  const char* display = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer be valid once the variable is removed.
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  for (const Case& c : cases) {
    // If the windowed program is absent, the view would report that it is not built and say
    // nothing of the display, so this case applies only where the file exists.
    if (c.log == std::string("no display") && !fs::exists(c.program)) continue;
    SettingsScope settings({{std::string(kWebViewProgramSetting), c.program}});
    ProgramWebView view;
    Heard heard;
    EXPECT_FALSE(view.Available()) << c.program;
    EXPECT_FALSE(view.Open("http://127.0.0.1:9/pay", heard.Listener()));
    EXPECT_FALSE(view.IsOpen());
    EXPECT_TRUE(h.log().Contains(c.log)) << c.log;
  }
  // Puts the variable back for the tests that follow in this process. One that was missing or
  // empty stays unset.
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(RecordingWebView, RecordsAndReportsOnlyWhatTheTestShows) {
  RecordingPlatform platform;
  Heard heard;
  WebView& view = Platform::webView();
  EXPECT_FALSE(view.Open("file:///etc/passwd", heard.Listener()));
  std::optional<Lifetime> owner(std::in_place);
  ASSERT_TRUE(view.Open("https://pay.example/p/1", heard.Listener(), owner->Token()));
  // A second Open while a window is open counts as a raise: it adds to raises, but neither to
  // opened nor to refused.
  EXPECT_FALSE(view.Open("https://pay.example/p/2", heard.Listener()));
  platform.webView->Show("https://pay.example/p/1/confirm");
  // Ends the window as a player would, which the listener hears as "closed" and which makes room
  // for the next Open.
  platform.webView->EndByPlayer();
  EXPECT_EQ(heard.events,
            (std::vector<std::string>{"url https://pay.example/p/1/confirm", "closed"}));
  EXPECT_EQ(platform.webView->opened, std::vector<std::string>{"https://pay.example/p/1"});
  EXPECT_EQ(platform.webView->refused, std::vector<std::string>{"file:///etc/passwd"});
  EXPECT_EQ(platform.webView->raises, 1);

  ASSERT_TRUE(view.Open("https://pay.example/p/3", heard.Listener(), owner->Token()));
  owner.reset();
  platform.webView->Show("https://pay.example/p/3/confirm");
  // Two events are left from the first window, so neither the address shown nor an end was
  // reported after the owner went.
  EXPECT_EQ(heard.events.size(), 2u) << "an owner that is gone hears nothing";
}

}  // namespace
}  // namespace kivo
