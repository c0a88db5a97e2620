#pragma once
// The Arabic letter-shaping routine. Labels draw text left to right, glyph after glyph, so
// Arabic must reach them already joined (presentation forms) and in display order. FriBidi
// does both; this routine adds the conventions our stored Arabic texts use:
//  - a letter that stands alone stays its base letter, not the isolated presentation form
//    (so "ﺔﻧﺎﻳرا" keeps its plain alef and ra and compares equal to stored location names);
//  - the zero-width filler FriBidi leaves after a lam-alef ligature is removed;
//  - diacritics are kept or dropped on request;
//  - Western digits may become Hindi (Arabic-Indic) digits.
//
// Each line ("\n") is its own paragraph. A paragraph takes its direction from its first
// strong letter and is right-to-left when it has none, so Latin-only text comes back as it
// went in (only its digits change when Hindi digits are asked for). A line that already holds
// presentation forms is taken as shaped and kept in its order, so shaping twice changes
// nothing (a line whose letters all stand alone has no presentation form and cannot be told
// from a typed one).
#include <string>
#include <string_view>

namespace kivo::text {

class ArabicFixer {
 public:
  // UTF-8 in, UTF-8 out. Malformed bytes become U+FFFD; nothing throws.
  static std::string Fix(std::string_view text, bool keepDiacritics = false,
                         bool hinduDigits = false);

  // True for the Arabic marks that the diacritics switch removes (harakat, shadda, sukun,
  // superscript alef and the Quranic marks).
  static bool IsDiacritic(char32_t cp);

  // Does the text hold Arabic-script letters (base or presentation forms)?
  static bool ContainsArabic(std::string_view text);
};

}  // namespace kivo::text
