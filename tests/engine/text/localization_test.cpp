/*
 * Loads locales from JSON text, from a folder and from the shipped set, and checks selection,
 * lookup and change notices. Several tests start from two small locales where the Arabic one lacks
 * an entry the English one has, which makes the fallback visible. Loading fills the tables,
 * SelectLocale chooses the locale that lookups try first, and subscribers are then called with it.
 * Log lines are checked through a LogCapture made before the calls it should hear.
 */
#include "engine/text/localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/log.h"

namespace kivo::text {
namespace {

constexpr const char* kEnglish =
    R"({"locale": {"code": "en", "name": "English"},
        "tables": {"Common": {"ok": "OK", "onlyHere": "English only"}}})";
// The code is in upper case here and in lower case in the English text; both are found in either
// case.
constexpr const char* kArabic =
    R"({"locale": {"code": "AR", "name": "العربية", "rightToLeft": true},
        "tables": {"Common": {"ok": "حسنا"}}})";

Localization TwoLocales() {
  Localization l10n;
  EXPECT_TRUE(l10n.LoadLocaleText(kEnglish, "en"));
  EXPECT_TRUE(l10n.LoadLocaleText(kArabic, "ar"));
  return l10n;
}

TEST(Localization, ShippedLocalesLoad) {
  Localization l10n;
  ASSERT_TRUE(l10n.LoadDefault());
  ASSERT_EQ(l10n.SelectedCode(), "EN");
  for (const char* code : {"EN", "FR", "AR"}) {
    const Locale* locale = l10n.FindLocale(code);
    ASSERT_NE(locale, nullptr) << code;
    EXPECT_FALSE(locale->name.empty());
    EXPECT_EQ(locale->rightToLeft, std::string(code) == "AR");
    ASSERT_TRUE(l10n.SelectLocale(code));
    EXPECT_TRUE(l10n.Find("Common", "ok").has_value()) << code;
  }
  // Comparing pointers shows that the name and the code lead to the same Locale object.
  EXPECT_EQ(l10n.FindLocaleByName("Français"), l10n.FindLocale("fr"));
}

TEST(Localization, SwitchingNotifiesListeners) {
  Localization l10n = TwoLocales();
  std::vector<std::string> heard;
  // Looking up a text inside the listener shows that the switch is complete before anyone is
  // notified: the new locale's text is heard, not the old one's.
  const int id = l10n.Subscribe(
      [&](const Locale& locale) { heard.push_back(locale.code + ":" + l10n.Get("Common", "ok")); });

  EXPECT_TRUE(l10n.SelectLocale("ar"));  // codes compare in upper case
  EXPECT_TRUE(l10n.SelectLocale("AR"));  // same locale: no second notification
  EXPECT_EQ(l10n.Get(LocalizedString{"Common", "ok"}), "حسنا");
  l10n.Unsubscribe(id);
  EXPECT_TRUE(l10n.SelectLocale("EN"));
  EXPECT_EQ(heard, std::vector<std::string>{"AR:حسنا"});

  LogCapture log;
  EXPECT_FALSE(l10n.SelectLocale("DE"));
  // A failed selection leaves the current locale in place.
  EXPECT_EQ(l10n.SelectedCode(), "EN");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Unknown locale: DE"));
}

TEST(Localization, ListenersMayUnsubscribeWhileNotified) {
  Localization l10n = TwoLocales();
  int first = 0;
  int second = 0;
  int added = 0;
  int secondId = 0;
  // Changes the listener list while it is being walked. The second id is captured by reference
  // because it is assigned only after this call.
  l10n.Subscribe([&](const Locale&) {
    ++first;
    l10n.Unsubscribe(secondId);
    l10n.Subscribe([&](const Locale&) { ++added; });
  });
  secondId = l10n.Subscribe([&](const Locale&) { ++second; });
  {
    LocaleSubscription scoped(l10n, [&](const Locale&) { ++second; });
  }  // gone before any change
  l10n.SelectLocale("AR");
  EXPECT_EQ(first, 1);
  // Stays 0 although the listener was subscribed when the change began: an unsubscribe takes
  // effect within the same round.
  EXPECT_EQ(second, 0);
  EXPECT_EQ(added, 0);  // first hears the next change
  l10n.SelectLocale("EN");
  // The second change calls the listener added during the first. The first listener also adds
  // another one now, but that one waits for a further change, so the count is 1 and not 2.
  EXPECT_EQ(added, 1);
}

TEST(Localization, MissingEntryFallsBackAndIsLoggedOnce) {
  Localization l10n = TwoLocales();
  l10n.SelectLocale("AR");
  LogCapture log;
  EXPECT_EQ(l10n.Get("Common", "onlyHere"), "English only");
  EXPECT_EQ(l10n.Get("Common", "onlyHere"), "English only");
  // With neither the table nor a fallback entry, the key itself is returned.
  EXPECT_EQ(l10n.Get("Nowhere", "title"), "title");
  // Find looks in the selected locale only; the fallback to English belongs to Get.
  EXPECT_FALSE(l10n.Find("Common", "onlyHere").has_value());
  EXPECT_FALSE(l10n.HasTable("Nowhere"));

  int lines = 0;
  for (const auto& line : log.Lines())
    lines += line.text.find("Common/onlyHere") != std::string::npos;
  // Two Gets and one Find missed this entry, yet it is logged once.
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missing localised text Nowhere/title in locale AR"));
}

TEST(Localization, FilesOfOneLocaleMergeTheirTables) {
  Localization l10n = TwoLocales();
  // The text joins the existing English locale through the code inside it, not through the last
  // argument, which differs.
  ASSERT_TRUE(l10n.LoadLocaleText(
      R"({"locale": {"code": "EN", "name": "English"},
          "tables": {"Auth": {"signIn": "Sign in"}, "Common": {"cancel": "Cancel"}}})",
      "auth.en"));
  EXPECT_EQ(l10n.Get("Auth", "signIn"), "Sign in");
  EXPECT_EQ(l10n.Get("Common", "ok"), "OK");  // the first file's entries stay
  EXPECT_EQ(l10n.Get("Common", "cancel"), "Cancel");
  EXPECT_EQ(l10n.Locales().size(), 2u);
}

TEST(Localization, BadLocaleFilesAreSkipped) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kivo_locales_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
  write("ar.json", kArabic);
  write("broken.json", "{ not json");
  write("nocode.json", R"({"locale": {"name": "Nameless"}})");
  write("notes.txt", "ignored");

  LogCapture log;
  Localization l10n;
  // One usable locale is enough for success, even with two bad files beside it.
  EXPECT_TRUE(l10n.LoadDirectory(dir.string()));
  ASSERT_EQ(l10n.Locales().size(), 1u);
  EXPECT_EQ(l10n.SelectedCode(), "AR");  // no fallback locale: the first one found
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Locale file is not JSON: " + (dir / "broken.json").string()));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Locale file has no locale code: " + (dir / "nocode.json").string()));

  Localization none;
  EXPECT_FALSE(none.LoadDirectory((dir / "missing").string()));
  EXPECT_EQ(none.Selected(), nullptr);
  // Lookup works with no locale selected and gives back the key.
  EXPECT_EQ(none.Get("Common", "ok"), "ok");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kivo::text
