#pragma once
// Text laid out in a box, independent of any scene: wrapping to the box's width, alignment,
// line spacing and best fit. Units are pixels of the font size given; the box's origin is
// its top-left corner, y down.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font_cache.h"

namespace kivo::text {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  std::string fontPath = std::string(kDefaultFontPath);
  int fontSize = 36;
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  // Added to the font's own line distance, in hundredths of the font size. Strongly
  // negative values (below about -120) stack the lines upwards, which right-to-left labels
  // use to read a wrapped display-ordered text from the top.
  float lineSpacing = 0;
  bool wrap = true;
  // Best fit: the largest size from maxSize down to minSize at which the text fits the box;
  // minSize when none does. maxSize 0 means fontSize.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 0;
  // The text is a right-to-left paragraph already in display order (the shaping routine's
  // output): it wraps from its right end, so the first line holds the start of the text.
  bool rightToLeft = false;
};

struct TextLine {
  std::string text;  // drawable text of the line, display order
  int x = 0;         // left edge, from the box's left
  int y = 0;         // top edge, from the box's top
  int width = 0;
};

struct TextBlock {
  std::string fontPath;
  int fontSize = 0;
  int lineHeight = 0;  // height of one line's glyph box
  int boxWidth = 0;    // 0: unbounded
  int boxHeight = 0;   // 0: unbounded
  std::vector<TextLine> lines;
  // Bounding box of all lines, relative to the box; may reach outside it when the text
  // overflows.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool fits = true;  // every line within the width and all lines within the height
};

// A box of 0 in either direction is unbounded that way (no wrapping for width 0). Absent,
// with the font's error line, when the font cannot be opened.
std::optional<TextBlock> LayoutText(FontCache& fonts, std::string_view text, const TextStyle& style,
                                    int boxWidth, int boxHeight);

}  // namespace kivo::text
