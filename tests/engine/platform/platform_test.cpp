/*
 * Checks the services a game asks of its device, such as browser, clipboard, sharing and push. The
 * desktop versions are mostly constructed directly, while RecordingPlatform takes the place of the
 * services behind Platform's static accessors as long as it is in scope and notes what was asked.
 * Several tests also read the log, both for what it must say and for what must stay out of it.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/recording_platform.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// An address needs http or https at its very start, in upper or lower case, followed by a host. A
// space in the query is accepted, but a line break is not.
TEST(Browser, OnlyWebAddressesOpen) {
  struct Case {
    const char* url;
    bool open;
  };
  const Case cases[] = {
      {"https://example.org/terms", true},
      {"HTTP://example.org", true},
      {"http://127.0.0.1:8080/a?b=c d", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.org", false},
      {"example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"-https://example.org", false},
      {"https://example.org/\nsecond", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.open) << c.url;
}

// The desktop browser hands the address to the opener as one argument, untouched by any
// shell: a stand-in opener writes down the arguments it was given.
TEST(Browser, TheDesktopOpenerGetsTheAddressAsOneArgument) {
  test::Harness h;
  fs::path opener = h.dataDir() / "opener.sh";
  fs::path record = h.dataDir() / "args.txt";
  // The script writes the number of its arguments and then each one on its own line, so a single
  // untouched argument gives "1", the address and a newline. The stream is a temporary and closes
  // at the end of this statement, before the script is made executable and run.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string()
                        << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  DesktopBrowser browser(opener.string());

  // A shell would split this at the space and semicolon and run the touch, which would create the
  // file "owned". The quotes, $(id) and backticks test the other ways a shell would change the
  // text.
  const std::string url =
      "https://example.org/a b;touch '" + (h.dataDir() / "owned").string() + "'&x=$(id)`id`";
  ASSERT_TRUE(browser.Open(url));
  // The opener is a separate process, so its record can be read only once it has ended.
  browser.WaitForChildren();
  std::ifstream in(record);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(h.dataDir() / "owned"));
  EXPECT_FALSE(h.log().Contains("$(id)"));  // the page's address stays out of the log

  // The earlier record has to go first; only then does a missing file show that no opener ran for
  // the refused address.
  fs::remove(record);
  EXPECT_FALSE(browser.Open("file:///etc/passwd"));
  browser.WaitForChildren();
  EXPECT_FALSE(fs::exists(record));
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "refused"));

  // A program that cannot be started must make Open itself return false, not fail unnoticed in the
  // child.
  DesktopBrowser missing("/nonexistent/kivo-opener");
  EXPECT_FALSE(missing.Open("https://example.org"));
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "cannot start"));
}

TEST(Clipboard, WithoutVideoTheClipboardIsKeptInTheProcess) {
  DesktopClipboard clipboard;
  EXPECT_EQ(clipboard.GetText(), "");
  clipboard.SetText("KIVO-1234");
  EXPECT_EQ(clipboard.GetText(), "KIVO-1234");
}

TEST(ShareSheet, TheDesktopCopiesTheTextAndLogsTheRequestOnly) {
  // The share sheet copies through Platform's clipboard, so the recording platform must exist
  // before the call for the text to be found there.
  RecordingPlatform platform;
  LogCapture log;
  DesktopShareSheet share;
  share.ShareText("Share", "CODE-9876");
  EXPECT_EQ(platform.clipboard->text, "CODE-9876");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Share requested (text/plain, subject \"Share\")"));
  EXPECT_FALSE(log.Contains("CODE-9876"));
}

// The first instance is destroyed at the end of the inner block, so the second can only know the
// token from the file in the data directory.
TEST(PushStandIn, TheDeviceTokenIsMadeOnceAndKeptOwnerOnly) {
  test::Harness h;
  std::string first;
  {
    StandInPushMessaging push(h.dataDir());
    push.AddTokenListener([&](const std::string& t) { first = t; });
    EXPECT_EQ(first, "");  // delivered on the main loop, not inside the call
    h.Step();
    ASSERT_EQ(first.size(), 64u);
  }
  fs::path file = h.dataDir() / StandInPushMessaging::kTokenFile;
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
  // owner and nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  StandInPushMessaging again(h.dataDir());
  EXPECT_EQ(again.DeviceToken(), first);
  EXPECT_FALSE(h.log().Contains(first));

  // A listener removed before the main loop comes round is not called.
  std::string late;
  int id = again.AddTokenListener([&](const std::string& t) { late = t; });
  again.RemoveTokenListener(id);
  h.Step();
  EXPECT_EQ(late, "");
}

// The desktop has nobody to ask, so its futures are ready at once and no frame has to run.
TEST(DesktopServices, AnswerAsADesktopDoes) {
  test::Harness h;
  EXPECT_TRUE(DesktopPermissions().IsGranted("android.permission.POST_NOTIFICATIONS"));
  Future<bool> granted = DesktopPermissions().Request("android.permission.READ_EXTERNAL_STORAGE");
  ASSERT_TRUE(granted.Ready());
  EXPECT_TRUE(granted.Value());
  EXPECT_TRUE(AlwaysReachable().IsReachable());
  auto update = NoStoreUpdates().RequestUpdateInfo();
  // An answer without an update is still an answer. An empty optional, as in the RecordingPlatform
  // test, means that no information came.
  ASSERT_TRUE(update.Ready() && update.Value().has_value());
  EXPECT_FALSE(update.Value()->updateAvailable);
}

TEST(RecordingPlatform, TestsSeeWhatWasAskedAndTheDesktopComesBack) {
  // Remembered before the replacement, so the comparison at the end shows that the very same
  // object is back and not a new one.
  Browser* desktopBrowser = &Platform::browser();
  {
    RecordingPlatform platform;
    Platform::browser().Open("https://example.org/partner");
    Platform::browser().Open("ftp://example.org");
    EXPECT_EQ(platform.browser->opened, std::vector<std::string>{"https://example.org/partner"});
    EXPECT_EQ(platform.browser->refused, std::vector<std::string>{"ftp://example.org"});

    Platform::share().ShareText("Share", "REF42");
    ASSERT_EQ(platform.share->shares.size(), 1u);
    EXPECT_EQ(platform.share->shares[0].mimeType, "text/plain");
    Platform::vibration().Vibrate();
    EXPECT_EQ(platform.vibration->count, 1);

    // A request stays open until the player answers; a grant is remembered.
    Future<bool> answer = Platform::permissions().Request("android.permission.POST_NOTIFICATIONS");
    EXPECT_FALSE(answer.Ready());
    // The permission name given here ties the answer to the open request; the future taken earlier
    // then becomes ready.
    platform.permissions->Answer("android.permission.POST_NOTIFICATIONS", true);
    ASSERT_TRUE(answer.Ready());
    EXPECT_TRUE(Platform::permissions().IsGranted("android.permission.POST_NOTIFICATIONS"));

    platform.reachability->reachable = false;
    EXPECT_FALSE(Platform::reachability().IsReachable());

    std::vector<std::string> tokens;
    Platform::push().AddTokenListener([&](const std::string& t) { tokens.push_back(t); });
    // EmitToken calls the listeners directly, so no main loop is needed here, unlike with
    // StandInPushMessaging.
    platform.push->EmitToken("t1");
    platform.push->EmitToken("t2");
    EXPECT_EQ(tokens, (std::vector<std::string>{"t1", "t2"}));
    Platform::push().LogEvent("test10", {{"parametre1", "parametre2"}});
    ASSERT_EQ(platform.push->events.size(), 1u);
    EXPECT_EQ(platform.push->events[0].parameters[0].second, "parametre2");

    platform.storeUpdate->info.reset();
    auto info = Platform::storeUpdate().RequestUpdateInfo();
    ASSERT_TRUE(info.Ready());
    EXPECT_FALSE(info.Value().has_value());
  }
  EXPECT_EQ(&Platform::browser(), desktopBrowser);
}

// Holds are counted per owner, and the display is switched only when the count leaves or returns
// to 0. Here it goes 1, 2, 1, 0, so the switches are one true and one false.
TEST(ScreenAwake, TheDisplayMaySleepAgainOnceTheLastHoldIsGivenBack) {
  RecordingPlatform platform;
  {
    ScreenAwakeHold quiz, platformer;
    quiz.Take();
    quiz.Take();  // a second take of one hold changes nothing
    platformer.Take();
    EXPECT_EQ(Platform::screenAwake().holds(), 2);
    quiz.Release();
    EXPECT_TRUE(Platform::screenAwake().kept());
  }  // the platformer's hold goes with its owner
  EXPECT_FALSE(Platform::screenAwake().kept());
  EXPECT_EQ(platform.screenAwake->switches, (std::vector<bool>{true, false}));
  // A surplus release must not take the count below 0, or a later hold would bring it only to 0
  // and the display could sleep.
  Platform::screenAwake().Release();  // nothing held: stays released
  EXPECT_EQ(Platform::screenAwake().holds(), 0);
}

// Both calls are counted, but the missing motor is logged for the first one only, so repeated
// vibration does not fill the log.
TEST(Vibration, TheDesktopSaysOnceThatItHasNoMotor) {
  LogCapture log;
  DesktopVibration desktop;
  desktop.Vibrate(100, 255);
  desktop.Vibrate(300, 255);
  EXPECT_EQ(desktop.count(), 2);
  int lines = 0;
  for (auto& line : log.Lines())
    if (line.text.find("no vibration motor") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace kivo
