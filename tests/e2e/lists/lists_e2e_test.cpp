// Winners and the coin history against kivo-server and its seed, driven like a player: both
// lists open from the menu, show the backend's first rows in the chosen language and load
// their second page at the end of the list; a guest sees the winners and gets the guest panel
// for the history; a client older than the backend's version stops on the update panel.
// Screenshots of each are left in the test's folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/arabic_fixer.h"
#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWinnerRow = "Canvas/Pages/WinnersPage/Body/List/Viewport/Content/WinnerRow";
constexpr const char* kHistoryRow =
    "Canvas/Pages/HistoryPage/Body/List/Viewport/Content/HistoryRow";

class Lines {
 public:
  Lines& operator()(const std::string& l) {
    text_ += l + "\n";
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Opens the menu entry ENTRY ("Winners", "History") from the main page.
void OpenFromMenu(Lines& s, const std::string& entry) {
  s("wait-until-visible Canvas/Header/Burger 15")("wait 1")("tap Canvas/Header/Burger")("wait 1");
  s("tap Canvas/Menu/Drawer/Entries/" + entry)("wait 1");
}

// Flings the list up until its end, so that the next page is asked for.
void ToTheEnd(Lines& s) {
  for (int i = 0; i < 14; ++i) s("swipe 720 500 720 2000 0.05")("wait 0.4");
}

// A journal entry's key: 32 lowercase hex digits.
std::string Key(int i) {
  char key[33];
  std::snprintf(key, sizeof key, "%032x", i + 1);
  return key;
}

std::string Shown(const std::string& text, const std::string& lang) {
  return lang == "AR" ? text::ArabicFixer::Fix(text, true) : text;
}

class ListsEndToEnd : public AppEndToEnd {
 protected:
  ListsEndToEnd() : AppEndToEnd("lists") {}
};

TEST_F(ListsEndToEnd, WinnersAndHistoryPageByPageInEnglishAndArabic) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  for (std::string lang : {"EN", "AR"}) {
    SCOPED_TRACE(lang);
    fs::path data = SignedInDataDir("data-" + lang);
    // More coin movements than one page holds, as the wallet journals them.
    if (lang == "EN") {
      httplib::Client client(url_);
      for (int i = 0; i < 24; ++i) {
        nlohmann::json entry = {{"fee", 2 + i},
                                {"paymentType", "KIVOCOIN"},
                                {"operation", "sub"},
                                {"description", "Power-up " + std::to_string(i)}};
        auto r = client.Put("/app/client/currency",
                            {{"Authorization", "Bearer " + token_}, {"Idempotency-Key", Key(i)}},
                            entry.dump(), "application/json");
        ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
      }
      // And a gain on top.
      Get("/app/client/claimProfileGift");
    }
    nlohmann::json winners = Get("/app/winner/" + lang + "?page=0&size=20");
    nlohmann::json history = Get("/app/historic?page=0&size=20");
    ASSERT_TRUE(winners.is_array() && !winners.empty());
    ASSERT_TRUE(history.is_array() && !history.empty());
    Lines s;
    OpenFromMenu(s, "Winners");
    s("wait-until-visible " + std::string(kWinnerRow) + " 15")("wait 1");
    s("expect-text " + std::string(kWinnerRow) + "/Product " +
      Shown(winners[0]["product"]["productName"], lang));
    s("expect-text " + std::string(kWinnerRow) + "/Score/Value " +
      winners[0]["client"]["score"].get<std::string>());
    s("screenshot " + Shot("lists_" + lang + "_winners"));
    if (winners.size() == 20) {
      ToTheEnd(s);
      s("wait 4")("expect-log /app/winner/" + lang + "?page=1&size=20");
    }
    s("tap Canvas/Pages/WinnersPage/Bar/Back")("wait 1");
    OpenFromMenu(s, "History");
    s("wait-until-visible " + std::string(kHistoryRow) + " 15")("wait 1");
    s("expect-text " + std::string(kHistoryRow) + "/Title " +
      Shown(history[0]["description"], lang));
    s("screenshot " + Shot("lists_" + lang + "_history"));
    ASSERT_EQ(history.size(), 20u);
    {
      ToTheEnd(s);
      s("wait 3")("expect-log /app/historic?page=1&size=20");
      s("screenshot " + Shot("lists_" + lang + "_history_end"));
    }
    std::string output;
    EXPECT_EQ(RunApp(data, lang, s.text(), output), 0) << Tail(output);
  }
}

TEST_F(ListsEndToEnd, AGuestSeesTheWinnersAndIsOfferedASignUpForTheHistory) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  fs::path data = dir_ / "data-guest";
  fs::create_directories(data);
  Lines s;
  OpenFromMenu(s, "Winners");
  s("wait-until-visible " + std::string(kWinnerRow) + " 15")("wait 1");
  s("screenshot " + Shot("lists_FR_guest_winners"));
  s("tap Canvas/Pages/WinnersPage/Bar/Back")("wait 1");
  OpenFromMenu(s, "History");
  s("wait-until-visible Canvas/MainGuestPanel 5")("wait 1");
  s("expect-hidden " + std::string(kHistoryRow));
  s("screenshot " + Shot("lists_FR_guest_history"));
  std::string output;
  EXPECT_EQ(RunApp(data, "FR", s.text(), output), 0) << Tail(output);
  // The app's own log: the winners were asked for, the history never.
  std::string log = ReadWholeFile(data / "logs" / "kivo.log");
  EXPECT_NE(log.find("/app/winner/FR?page=0&size=20"), std::string::npos);
  EXPECT_EQ(log.find("/app/historic"), std::string::npos);
}

class OutdatedEndToEnd : public AppEndToEnd {
 protected:
  OutdatedEndToEnd() : AppEndToEnd("outdated", {"--app-version", "9.0.0.0"}) {}
};

TEST_F(OutdatedEndToEnd, AnOlderClientStopsOnTheUpdatePanel) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  for (std::string lang : {"EN", "AR"}) {
    SCOPED_TRACE(lang);
    fs::path data = SignedInDataDir("data-" + lang);
    Lines s;
    s("wait-until-visible Canvas/UpdatePanel/Card 15")("expect-log You need to update.");
    s("wait 1")("screenshot " + Shot("lists_" + lang + "_update"));
    // Well past the start-up screen's 15 seconds: it stays.
    s("wait 18")("expect-scene Splash")("expect-visible Canvas/UpdatePanel/Card");
    std::string output;
    EXPECT_EQ(RunApp(data, lang, s.text(), output, "Splash"), 0) << Tail(output);
  }
}

}  // namespace
}  // namespace kivo::test
