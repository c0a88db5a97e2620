#include "engine/text/arabic_fixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/text/utf8_codec.h"

namespace kivo::text {
namespace {

// The Arabic location and month names as the app stores them: already shaped, display order.
struct StoredName {
  const char* english;
  const char* stored;
};

constexpr StoredName kStoredNames[] = {
    {"Ariana", "ﺔﻧﺎﻳرا"},   {"Beja", "ﺔﺟﺎﺑ"},       {"Ben Arous", "سوﺮﻋ ﻦﺑ"},
    {"Bizerte", "ترﺰﻨﺑ"},   {"Gabes", "ﺲﺑﺎﻗ"},      {"Gafsa", "ﺔﺼﻔﻗ"},
    {"Jendouba", "ﺔﺑوﺪﻨﺟ"}, {"Kairouan", "ناوﺮﻴﻗ"}, {"Kasserine", "ﻦﻳﺮﺼﻗ"},
    {"Kebili", "ﻲﻠﺒﻗ"},     {"Kef", "فﺎﻛ"},         {"Mahdia", "ﺔﻳﺪﻬﻣ"},
    {"Manouba", "ﺔﺑﻮﻨﻣ"},   {"Medenine", "ﻦﻴﻧﺪﻣ"},  {"Monastir", "ﺮﻴﺘﺴﻨﻣ"},
    {"Nabeul", "ﻞﺑﺎﻧ"},     {"Sfax", "ﺲﻗﺎﻔﺻ"},      {"Sidi Bouzid", "ﺪﻳزﻮﺑ يﺪﻴﺳ"},
    {"Siliana", "ﺔﻧﺎﻴﻠﺳ"},  {"Sousse", "ﻪﺳﻮﺳ"},     {"Tataouine", "ﻦﻳوﺎﻄﺗ"},
    {"Tozeur", "رزﻮﺗ"},     {"Tunis", "ﺲﻧﻮﺗ"},      {"Zaghouan", "ناﻮﻏز"},
    {"January", "ﻲﻔﻧﺎﺟ"},   {"February", "يﺮﻔﻴﻓ"},  {"March", "سرﺎﻣ"},
    {"April", "ﻞﻳﺮﻓآ"},     {"May", "يﺎﻣ"},         {"June", "ناﻮﺟ"},
    {"July", "ﺔﻠﻳﻮﺟ"},      {"August", "توأ"},      {"September", "ﺮﺒﻤﺘﺒﺳ"},
    {"October", "ﺮﺑﻮﺘﻛأ"},  {"November", "ﺮﺒﻤﻓﻮﻧ"}, {"December", "ﺮﺒﻤﺴﻳد"},
};

// Presentation form back to its base letter, from the layout of the U+FE80 block: the
// letters U+0621..U+064A (less U+063B..U+0640) each take 1, 2 or 4 consecutive forms.
char32_t BaseLetter(char32_t cp) {
  static constexpr int kForms[] = {1, 2, 2, 2, 2, 4, 2, 4, 2, 4, 4, 4, 4, 4, 2, 2, 2, 2,
                                   4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 4};
  if (cp < 0xFE80 || cp > 0xFEF4) return cp;
  char32_t form = 0xFE80;
  char32_t base = 0x0621;
  for (int count : kForms) {
    if (cp < form + static_cast<char32_t>(count)) return base;
    form += count;
    base = base == 0x063A ? 0x0641 : base + 1;
  }
  return cp;
}

// The spelling a user types: base letters in logical order.
std::string PlainSpelling(const char* stored) {
  std::u32string letters = utf8::Decode(stored);
  for (char32_t& cp : letters) cp = BaseLetter(cp);
  return utf8::Encode(std::u32string(letters.rbegin(), letters.rend()));
}

TEST(ArabicFixer, ShapesEveryStoredNameFromItsPlainSpelling) {
  EXPECT_EQ(PlainSpelling("ﺔﻧﺎﻳرا"), "اريانة");  // the derivation itself, on one known name
  for (const auto& name : kStoredNames) {
    const std::string plain = PlainSpelling(name.stored);
    EXPECT_EQ(ArabicFixer::Fix(plain), name.stored) << name.english;
    EXPECT_EQ(ArabicFixer::Fix(plain, true, true), name.stored) << name.english;
    // Shaping a shaped name changes nothing, unless every letter stands alone ("توأ"): that
    // line holds no presentation form and cannot be told from a typed one.
    std::u32string letters = utf8::Decode(name.stored);
    bool joined =
        std::any_of(letters.begin(), letters.end(), [](char32_t c) { return c >= 0xFB50; });
    if (joined) {
      EXPECT_EQ(ArabicFixer::Fix(name.stored), name.stored) << name.english;
    }
  }
}

TEST(ArabicFixer, MixedTexts) {
  struct Case {
    const char* what;
    const char* input;
    bool keepDiacritics;
    bool hinduDigits;
    const char* expected;
  };
  const Case cases[] = {
      // lam-alef becomes one ligature (U+FEFC after a joining letter, U+FEFB alone), no filler
      {"lam-alef", "سلام", false, false, "م\uFEFC\uFEB3"},
      {"lam-alef alone", "لا", false, false, "\uFEFB"},
      {"digits keep their order", "النتيجة 50%", false, false, "%50 ﺔﺠﻴﺘﻨﻟا"},
      {"hindi digits", "النتيجة 50%", false, true, "%٥٠ ﺔﺠﻴﺘﻨﻟا"},
      {"latin inside arabic", "مرحبا Kivo!", false, false, "!Kivo ﺎﺒﺣﺮﻣ"},
      {"arabic inside latin", "Tunis تونس", false, false, "Tunis ﺲﻧﻮﺗ"},
      {"diacritics kept", "مَرْحَبًا", true, false, "ﺎﺒًﺣَﺮْﻣَ"},
      {"diacritics dropped", "مَرْحَبًا", false, false, "ﺎﺒﺣﺮﻣ"},
      {"latin only is untouched", "Hello, world (1)", false, false, "Hello, world (1)"},
      {"each line on its own", "صباح\nKivo", false, false, "حﺎﺒﺻ\nKivo"},
      {"malformed bytes", "a\xff", false, false, "a\uFFFD"},
      {"empty", "", true, true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArabicFixer::Fix(c.input, c.keepDiacritics, c.hinduDigits), c.expected) << c.what;
    // Shaping twice changes nothing.
    EXPECT_EQ(ArabicFixer::Fix(c.expected, c.keepDiacritics, c.hinduDigits), c.expected) << c.what;
  }
}

// Hindi digits are an "Arabic number" to the bidirectional algorithm and Western digits a
// "European number"; they order differently next to signs. Swapping after reordering keeps
// the order the Western digits had.
TEST(ArabicFixer, HinduDigitsOnlyChangeGlyphs) {
  const char* texts[] = {"Level 3-4", "1+2", "50%", "Score 1-2 نتيجة", "هاتف +216 123"};
  for (const char* text : texts) {
    std::u32string western = utf8::Decode(ArabicFixer::Fix(text));
    for (char32_t& cp : western) {
      if (cp >= U'0' && cp <= U'9') cp = 0x0660 + (cp - U'0');
    }
    EXPECT_EQ(ArabicFixer::Fix(text, false, true), utf8::Encode(western)) << text;
  }
  EXPECT_EQ(ArabicFixer::Fix("Level 3-4", false, true), "Level ٣-٤");
}

}  // namespace
}  // namespace kivo::text
