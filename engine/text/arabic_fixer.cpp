#include "engine/text/arabic_fixer.h"

#include <fribidi.h>

#include <vector>

#include "engine/text/utf8_codec.h"

namespace kivo::text {
namespace {

constexpr char32_t kZeroWidthNoBreakSpace = 0xFEFF;

bool IsInvisibleBidiControl(char32_t cp) {
  return cp == 0x200E || cp == 0x200F || cp == 0x061C || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Shapes and reorders one paragraph (no line breaks inside) in place.
std::u32string FixParagraph(std::u32string logical) {
  const auto len = static_cast<FriBidiStrIndex>(logical.size());
  if (len == 0) return logical;

  std::vector<FriBidiChar> str(logical.begin(), logical.end());
  std::vector<FriBidiCharType> types(len);
  std::vector<FriBidiBracketType> brackets(len);
  std::vector<FriBidiLevel> levels(len);
  std::vector<FriBidiArabicProp> props(len);

  fribidi_get_bidi_types(str.data(), len, types.data());
  fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_WRTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base,
                                          levels.data()) == 0) {
    return logical;  // only on allocation failure inside FriBidi; the text stays readable
  }
  fribidi_get_joining_types(str.data(), len, props.data());
  fribidi_join_arabic(types.data(), len, levels.data(), props.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_shape(flags, levels.data(), len, props.data(), str.data());

  // A letter that joins neither neighbour goes back to its base letter. Lam-alef ligatures
  // are never isolated in this sense: the lam always joins its alef.
  for (FriBidiStrIndex i = 0; i < len; ++i) {
    if (FRIBIDI_ARAB_SHAPES(props[i]) && FRIBIDI_JOIN_SHAPE(props[i]) == 0 &&
        str[i] != logical[i] && str[i] != kZeroWidthNoBreakSpace) {
      str[i] = logical[i];
    }
  }

  if (fribidi_reorder_line(flags, types.data(), len, 0, base, levels.data(), str.data(), nullptr) ==
      0) {
    return logical;
  }

  std::u32string visual;
  visual.reserve(len);
  for (FriBidiChar c : str) {
    if (c == kZeroWidthNoBreakSpace || IsInvisibleBidiControl(c)) continue;
    visual.push_back(c);
  }
  return visual;
}

// Presentation forms only come out of shaping (a keyboard types base letters), so a line
// holding one is already joined and in display order.
bool AlreadyShaped(const std::u32string& paragraph) {
  for (char32_t cp : paragraph) {
    if ((cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFC)) return true;
  }
  return false;
}

}  // namespace

bool ArabicFixer::IsDiacritic(char32_t cp) {
  return (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 ||
         (cp >= 0x06D6 && cp <= 0x06DC) || (cp >= 0x06DF && cp <= 0x06E4) || cp == 0x06E7 ||
         cp == 0x06E8 || (cp >= 0x06EA && cp <= 0x06ED) ||
         (cp >= 0x08D3 && cp <= 0x08FF && cp != 0x08E2) ||
         (cp >= 0xFE70 && cp <= 0xFE7F && cp != 0xFE73 && cp != 0xFE75);
}

bool ArabicFixer::ContainsArabic(std::string_view text) {
  for (char32_t cp : utf8::Decode(text)) {
    if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) ||
        (cp >= 0x08A0 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
        (cp >= 0xFE70 && cp <= 0xFEFC)) {
      return true;
    }
  }
  return false;
}

std::string ArabicFixer::Fix(std::string_view text, bool keepDiacritics, bool hinduDigits) {
  const std::u32string input = utf8::Decode(text);
  std::u32string out;
  out.reserve(input.size());

  std::u32string paragraph;
  auto flush = [&] {
    out += AlreadyShaped(paragraph) ? paragraph : FixParagraph(std::move(paragraph));
    paragraph.clear();
  };
  for (char32_t cp : input) {
    if (cp == U'\n') {
      flush();
      out.push_back(U'\n');
      continue;
    }
    // Marks are dropped before shaping; they are transparent to joining, so the letters
    // around them shape the same either way.
    if (!keepDiacritics && IsDiacritic(cp)) continue;
    paragraph.push_back(cp);
  }
  flush();

  // Digits are swapped after reordering: the bidirectional algorithm treats Western digits
  // (European numbers) and Hindi digits (Arabic numbers) differently next to signs such as
  // "+", "-" and "%", so swapping first would move those signs. Done last, the switch changes
  // the digits' glyphs and nothing else.
  if (hinduDigits) {
    for (char32_t& cp : out) {
      if (cp >= U'0' && cp <= U'9') cp = 0x0660 + (cp - U'0');
    }
  }
  return utf8::Encode(out);
}

}  // namespace kivo::text
