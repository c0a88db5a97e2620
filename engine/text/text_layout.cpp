/*
 * Turns a string and a style into positioned lines, at one font size or at the largest size that
 * fits the box. LayoutText opens the font, reduces the text to what it can draw and calls LayoutAt
 * for each size it tries. LayoutAt splits at line feeds, lets Wrapper break each paragraph against
 * the box width, then places the lines in two passes, since the vertical offset depends on the
 * height of the whole block. Positions may be negative where text overflows.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/text/arabic_fixer.h"
#include "engine/text/utf8_codec.h"

namespace kivo::text {
namespace {

// CutWord uses this to keep a mark with the letter stored before it; U+0300 to U+036F and the
// Arabic diacritics count as marks.
bool IsCombiningMark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || ArabicFixer::IsDiacritic(cp);
}

// Gives at least one part, even for empty text, and keeps empty parts, so blank lines and runs of
// spaces survive. The parts are views: the text behind them must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Greedy wrapping of one paragraph. Right-to-left paragraphs in display order are walked
// from their right end, so each line still reads in display order but the first line holds
// the paragraph's logical start.
class Wrapper {
 public:
  Wrapper(const Font& font, int width, bool rightToLeft)
      : font_(font), width_(width), rtl_(rightToLeft), space_(font.Width(" ")) {}

  void Paragraph(std::string_view paragraph, std::vector<std::string>& lines) {
    std::vector<std::string_view> words = Split(paragraph, ' ');
    // Display order "c b a" starts logically at a. With room for two words, a and b fill the first
    // line, which emit turns back to "b a", and c goes to the second.
    if (rtl_) std::reverse(words.begin(), words.end());
    std::vector<std::string> current;
    int currentWidth = 0;
    auto emit = [&] {
      if (rtl_) std::reverse(current.begin(), current.end());
      std::string line;
      for (size_t i = 0; i < current.size(); ++i) {
        if (i) line.push_back(' ');
        line += current[i];
      }
      lines.push_back(std::move(line));
      current.clear();
      currentWidth = 0;
    };
    for (std::string_view word : words) {
      const int w = font_.Width(word);
      // This sum only decides the breaks; LayoutAt measures each joined line again.
      if (!current.empty() && currentWidth + space_ + w <= width_) {
        current.emplace_back(word);
        currentWidth += space_ + w;
        continue;
      }
      if (!current.empty()) emit();
      if (w <= width_) {
        current.emplace_back(word);
        currentWidth = w;
        continue;
      }
      // A word wider than the box is cut between characters; the last piece stays open
      // for the words after it.
      std::vector<std::string> pieces = CutWord(word);
      for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        current.push_back(std::move(pieces[i]));
        emit();
      }
      currentWidth = font_.Width(pieces.back());
      current.push_back(std::move(pieces.back()));
    }
    emit();
  }

 private:
  // Pieces in the order lines take them: from the left for left-to-right text, from the
  // right for right-to-left text. A mark never starts a piece apart from its letter.
  std::vector<std::string> CutWord(std::string_view word) const {
    std::u32string rest = utf8::Decode(word);
    std::vector<std::string> pieces;
    while (!rest.empty()) {
      // Starting at one character makes each round shorten rest, even when the box is narrower
      // than a single glyph.
      size_t lo = 1;
      size_t hi = rest.size();
      auto piece = [&](size_t count) {
        return rtl_ ? std::u32string_view(rest).substr(rest.size() - count)
                    : std::u32string_view(rest).substr(0, count);
      };
      while (lo < hi) {  // the largest count that fits, at least one character
        // Rounded up: with lo 1 and hi 2, rounding down would test 1 again and never end.
        const size_t mid = (lo + hi + 1) / 2;
        if (font_.Width(utf8::Encode(piece(mid))) <= width_) {
          lo = mid;
        } else {
          hi = mid - 1;
        }
      }
      size_t count = lo;
      // A mark at the cut moves the boundary past it: rightwards for left-to-right text, leftwards
      // to its letter otherwise. The piece may then hold more characters than the search found to
      // fit.
      if (rtl_) {
        while (count < rest.size() && IsCombiningMark(rest[rest.size() - count])) ++count;
      } else {
        while (count < rest.size() && IsCombiningMark(rest[count])) ++count;
      }
      pieces.push_back(utf8::Encode(piece(count)));
      rest = rtl_ ? rest.substr(0, rest.size() - count) : rest.substr(count);
    }
    return pieces;
  }

  const Font& font_;
  int width_;
  bool rtl_;
  int space_;
};

TextBlock LayoutAt(const Font& font, const std::string& drawable, const TextStyle& style,
                   int boxWidth, int boxHeight) {
  TextBlock block;
  block.fontPath = font.Path();
  block.fontSize = font.Size();
  block.lineHeight = font.Height();
  block.boxWidth = boxWidth;
  block.boxHeight = boxHeight;

  std::vector<std::string> texts;
  const bool wrap = style.wrap && boxWidth > 0;
  Wrapper wrapper(font, boxWidth, style.rightToLeft);
  for (std::string_view paragraph : Split(drawable, '\n')) {
    if (wrap) {
      wrapper.Paragraph(paragraph, texts);
    } else {
      texts.emplace_back(paragraph);
    }
  }

  const int pitch =
      font.LineSkip() +
      static_cast<int>(std::lround(style.lineSpacing * static_cast<float>(font.Size()) / 100.0f));
  // With pitch -10, three lines get y 0, -10 and -20, so the top of the block is -20, not the
  // first line's y.
  int minTop = INT_MAX;
  int maxBottom = INT_MIN;
  int maxWidth = 0;
  block.lines.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    TextLine line;
    line.width = font.Width(texts[i]);
    line.text = std::move(texts[i]);
    line.y = static_cast<int>(i) * pitch;
    minTop = std::min(minTop, line.y);
    maxBottom = std::max(maxBottom, line.y + block.lineHeight);
    maxWidth = std::max(maxWidth, line.width);
    block.lines.push_back(std::move(line));
  }
  const int blockHeight = maxBottom - minTop;
  // With no width limit, lines align against the widest one: widths 100 and 60 centred give x 0
  // and 20.
  const int areaWidth = boxWidth > 0 ? boxWidth : maxWidth;
  const int areaHeight = boxHeight > 0 ? boxHeight : blockHeight;
  int offsetY = 0;
  // An overflowing block gets a negative offset unless aligned to the top: height 120 in a box of
  // 100 gives -10 for Middle and -20 for Bottom.
  switch (style.vertical) {
    case VerticalAlign::Top:
      offsetY = 0;
      break;
    case VerticalAlign::Middle:
      offsetY = (areaHeight - blockHeight) / 2;
      break;
    case VerticalAlign::Bottom:
      offsetY = areaHeight - blockHeight;
      break;
  }
  block.left = INT_MAX;
  int right = INT_MIN;
  for (TextLine& line : block.lines) {
    switch (style.horizontal) {
      case HorizontalAlign::Left:
        line.x = 0;
        break;
      case HorizontalAlign::Center:
        line.x = (areaWidth - line.width) / 2;
        break;
      case HorizontalAlign::Right:
        line.x = areaWidth - line.width;
        break;
    }
    line.y += offsetY - minTop;
    block.left = std::min(block.left, line.x);
    right = std::max(right, line.x + line.width);
  }
  block.top = offsetY;
  block.width = right - block.left;
  block.height = blockHeight;
  block.fits =
      (boxWidth <= 0 || maxWidth <= boxWidth) && (boxHeight <= 0 || blockHeight <= boxHeight);
  return block;
}

}  // namespace

std::optional<TextBlock> LayoutText(FontCache& fonts, std::string_view text, const TextStyle& style,
                                    int boxWidth, int boxHeight) {
  const int largest =
      std::max(1, style.bestFit && style.maxSize > 0 ? style.maxSize : style.fontSize);
  Font* font = fonts.Get(style.fontPath, largest);
  if (!font) return std::nullopt;
  // Glyph coverage is the same at every size of one file.
  const std::string drawable = font->Drawable(text);
  TextBlock best = LayoutAt(*font, drawable, style, boxWidth, boxHeight);
  if (!style.bestFit || best.fits) return best;

  const int smallest = std::clamp(style.minSize, 1, largest);
  std::optional<TextBlock> fitting;
  int lo = smallest;
  int hi = largest - 1;
  // Bisection relies on text that fits at one size also fitting at smaller ones. From 10 to 35,
  // size 22 is tried first; if it fits, 29 is next.
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    Font* sized = fonts.Get(style.fontPath, mid);
    // One size that cannot be opened makes the whole result absent, even after a smaller size
    // fitted.
    if (!sized) return std::nullopt;
    TextBlock candidate = LayoutAt(*sized, drawable, style, boxWidth, boxHeight);
    if (candidate.fits) {
      fitting = std::move(candidate);
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (fitting) return fitting;
  Font* minimum = fonts.Get(style.fontPath, smallest);
  if (!minimum) return std::nullopt;
  return LayoutAt(*minimum, drawable, style, boxWidth, boxHeight);
}

}  // namespace kivo::text
