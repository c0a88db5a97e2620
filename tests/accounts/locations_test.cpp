/*
 * Checks the conversion of location names between English, French and Arabic, first on fixed
 * pairs, then as a round trip over the 24 governorates, then against the shipped locale tables,
 * and last through the component that translates a label. The converter knows Arabic names in
 * their display form, with joined letters in reversed order, so names as typed go through
 * FixArabicText before they are looked up. The component test changes the shared locale and sets
 * it back to EN at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "accounts/fix_arabic_text.h"
#include "accounts/location_converter.h"
#include "accounts/translate_location.h"
#include "engine/text/localization.h"
#include "engine/ui/label.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

TEST(LocationConverter, Conversions) {
  enum Op { English, French, Arabic };
  struct Case {
    Op op;
    const char* in;
    const char* out;
  };
  // The caller does not say which language the input is in. Matching respects case: "Gabès" is a
  // known French name, but "gabès" in the last row comes back unchanged.
  const Case cases[] = {
      {Arabic, "Béja", "ﺔﺟﺎﺑ"},
      {Arabic, "Beja", "ﺔﺟﺎﺑ"},
      {English, "Gabès", "Gabes"},
      {French, "Gabes", "Gabès"},
      {English, "ﺪﻳزﻮﺑ يﺪﻴﺳ", "Sidi Bouzid"},
      {French, "ﺲﺑﺎﻗ", "Gabès"},
      {Arabic, "Ben Arous", "سوﺮﻋ ﻦﺑ"},
      {English, "Tunis", "Tunis"},
      {French, "Sfax", "Sfax"},
      // Names the tables do not know come back unchanged.
      {English, "Paris", "Paris"},
      {French, "Paris", "Paris"},
      {Arabic, "Paris", "Paris"},
      {English, "", ""},
      {Arabic, "gabès", "gabès"},
  };
  for (const auto& c : cases) {
    std::string got = c.op == English  ? LocationConverter::ToEnglish(c.in)
                      : c.op == French ? LocationConverter::ToFrench(c.in)
                                       : LocationConverter::ToArabic(c.in);
    EXPECT_EQ(got, c.out) << c.in << " (" << c.op << ")";
  }
}

TEST(LocationConverter, EveryGovernorateGoesRoundInAllThreeLanguages) {
  const auto& arabic = LocationConverter::arabicToEnglishMappings();
  // The sizes are asserted first because the loop below would pass without checking anything on an
  // empty table.
  ASSERT_EQ(arabic.size(), 24u);
  ASSERT_EQ(LocationConverter::frenchToEnglishMappings().size(), 24u);
  ASSERT_EQ(LocationConverter::frenchToArabicMappings().size(), 24u);
  for (const auto& [ar, en] : arabic) {
    // French is derived from the Arabic key and then used as the starting point, so a name missing
    // or spelled differently in one table breaks the chain. Arabic to English needs no check of
    // its own, since that is the table being walked.
    std::string fr = LocationConverter::ToFrench(ar);
    EXPECT_EQ(LocationConverter::ToEnglish(fr), en) << en;
    EXPECT_EQ(LocationConverter::ToArabic(fr), ar) << en;
    EXPECT_EQ(LocationConverter::ToArabic(en), ar) << en;
    EXPECT_EQ(LocationConverter::ToFrench(en), fr) << en;
  }
}

TEST(LocationConverter, ToArabicLogsWhichNameItRecognised) {
  // The messages are logged at Error level although the conversion succeeds, so the level is part
  // of what is matched. The log is cleared between calls because the last check wants it empty for
  // an unknown name.
  LogCapture log;
  LocationConverter::ToArabic("Gabes");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Converted from english to arabic"));
  log.Clear();
  LocationConverter::ToArabic("Gabès");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Converted from french to arabic"));
  log.Clear();
  LocationConverter::ToArabic("Paris");
  EXPECT_TRUE(log.Lines().empty());
}

// The location list's Arabic entries are stored as typed; shown, they must match the names
// the converter knows, or a chosen location would reach the backend untranslated.
TEST(LocationConverter, ShippedLocationTablesShapeToTheConvertersNames) {
  // The deduced return type is a value, so the table is copied out before the parsed document goes
  // away.
  auto read = [](const char* lang) {
    std::ifstream in(std::string(KIVO_ASSETS_DIR) + "/locales/language." + lang + ".json");
    return nlohmann::json::parse(in)["tables"]["Locations"];
  };
  auto en = read("en"), fr = read("fr"), ar = read("ar");
  ASSERT_EQ(en.size(), 24u);
  for (auto& [key, english] : en.items()) {
    // The three files share their keys. If ar lacked one, the lookup would yield a null value and
    // get would throw, which fails the test.
    std::string shaped = FixArabicText::ConvertTextToArabic(ar[key].get<std::string>());
    EXPECT_EQ(LocationConverter::ToEnglish(shaped), english.get<std::string>()) << key;
    EXPECT_EQ(LocationConverter::ToFrench(english.get<std::string>()), fr[key].get<std::string>())
        << key;
  }
}

TEST(TranslateLocation, ShowsTheStoredLocationInTheSelectedLanguage) {
  test::Harness h;
  auto& loc = text::Localization::Shared();
  struct Case {
    const char* locale;
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {{"EN", "ﺲﺑﺎﻗ", "Gabes"},
                        {"FR", "Gabes", "Gabès"},
                        {"AR", "Béja", "ﺔﺟﺎﺑ"},
                        {"AR", "Paris", "Paris"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(loc.SelectLocale(c.locale));
    Object* o = h.world().CreateObject("Location");
    // The stored name must be in the label and the locale selected before activation, because the
    // translation happens right then; no step runs before the check.
    o->SetActive(false);
    auto* label = o->AddComponent<ui::Label>();
    o->AddComponent<TranslateLocation>();
    label->text = c.stored;
    o->SetActive(true);
    EXPECT_EQ(label->text, c.shown) << c.locale << " " << c.stored;
  }
  loc.SelectLocale("EN");
}

}  // namespace
}  // namespace kivo
