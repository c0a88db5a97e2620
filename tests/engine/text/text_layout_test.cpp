/*
 * Lays out text with the default font and checks line breaks, positions, fitted sizes, missing
 * glyphs and rendered pixels. The fixture holds a font cache, a font of size 20 and a style of the
 * same size; tests alter the style, call LayoutText and hand the block to RenderText where pixels
 * matter. Many expected values are computed from the same font's own measurements instead of being
 * written as fixed numbers. The last two arguments of LayoutText are the width and height of the
 * box, and 0 sets no limit on that side.
 */
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/text/arabic_fixer.h"
#include "engine/text/text_raster.h"

namespace kivo::text {
namespace {

std::vector<std::string> Texts(const TextBlock& block) {
  std::vector<std::string> out;
  for (const auto& line : block.lines) out.push_back(line.text);
  return out;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  FontCache fonts;
  // Refers into the cache, so the cache has to be declared first: members are built in the order
  // they are declared.
  Font& font = *fonts.Get(kDefaultFontPath, 20);
  TextStyle style = [] {
    TextStyle s;
    s.fontSize = 20;
    return s;
  }();
};

TEST_F(TextLayoutTest, WrapsWordsToTheWidth) {
  // The wider of the two expected lines. The box gets two more units of slack, which is still too
  // little for a third word.
  const int twoWords = std::max(font.Width("alpha beta"), font.Width("gamma delta"));
  struct Case {
    const char* text;
    bool rightToLeft;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"alpha beta gamma delta", false, {"alpha beta", "gamma delta"}},
      // display-ordered right-to-left text starts at its right end
      {"alpha beta gamma delta", true, {"gamma delta", "alpha beta"}},
      {"alpha\n\nbeta", false, {"alpha", "", "beta"}},
  };
  for (const auto& c : cases) {
    style.rightToLeft = c.rightToLeft;
    auto block = LayoutText(fonts, c.text, style, twoWords + 2, 0);
    ASSERT_TRUE(block);
    EXPECT_EQ(Texts(*block), c.lines) << c.text;
    EXPECT_TRUE(block->fits);
  }

  // A word wider than the box is cut between letters, and the pieces keep every letter.
  for (bool rtl : {false, true}) {
    style.rightToLeft = rtl;
    const std::string word = "Supercalifragilistic";
    auto block = LayoutText(fonts, word, style, font.Width("Super"), 0);
    ASSERT_TRUE(block);
    ASSERT_GT(block->lines.size(), 2u);
    std::vector<std::string> pieces = Texts(*block);
    // Right-to-left lines are filled from the end of the string, so the first line holds the
    // word's last letters. Reversing the lines puts the pieces back in reading order before they
    // are joined.
    if (rtl) std::reverse(pieces.begin(), pieces.end());
    std::string joined;
    for (const auto& piece : pieces) joined += piece;
    EXPECT_EQ(joined, word);
    for (const auto& line : block->lines) EXPECT_LE(line.width, font.Width("Super"));
  }

  style.wrap = false;
  // The box is narrower than the text, so only the switched-off wrapping keeps it on one line.
  EXPECT_EQ(LayoutText(fonts, "alpha beta gamma", style, twoWords, 0)->lines.size(), 1u);
}

TEST_F(TextLayoutTest, AlignsInTheBox) {
  const int w = font.Width("Kivo");
  const int h = font.Height();
  struct Case {
    HorizontalAlign horizontal;
    VerticalAlign vertical;
    int x;
    int y;
  };
  // The free space goes after, around or before the text. Halves are cut to whole units: if the
  // word were 51 wide, the centred x would be (400 - 51) / 2 = 174.
  const Case cases[] = {
      {HorizontalAlign::Left, VerticalAlign::Top, 0, 0},
      {HorizontalAlign::Center, VerticalAlign::Middle, (400 - w) / 2, (200 - h) / 2},
      {HorizontalAlign::Right, VerticalAlign::Bottom, 400 - w, 200 - h},
  };
  for (const auto& c : cases) {
    style.horizontal = c.horizontal;
    style.vertical = c.vertical;
    auto block = LayoutText(fonts, "Kivo", style, 400, 200);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->lines[0].x, c.x);
    EXPECT_EQ(block->lines[0].y, c.y);
    // With a single line, the block's corner is that line's corner.
    EXPECT_EQ(block->left, c.x);
    EXPECT_EQ(block->top, c.y);
  }
}

TEST_F(TextLayoutTest, LineSpacingMovesLines) {
  style.lineSpacing = 50;
  auto spaced = LayoutText(fonts, "one\ntwo", style, 0, 0);
  ASSERT_TRUE(spaced);
  // A spacing of 50 at font size 20 adds 10, which is 50 hundredths of the size.
  EXPECT_EQ(spaced->lines[1].y - spaced->lines[0].y, font.LineSkip() + 10);

  // Far below zero the second line goes above the first; the block still starts at the top.
  style.lineSpacing = -250;
  // By the same measure -250 takes 50 off the distance between the lines, more than the distance
  // itself.
  auto stacked = LayoutText(fonts, "one\ntwo", style, 0, 0);
  ASSERT_TRUE(stacked);
  EXPECT_LT(stacked->lines[1].y, stacked->lines[0].y);
  EXPECT_EQ(stacked->lines[1].y, 0);
  // The upper edge is now the second line's and the lower edge the first line's, so the height
  // runs from 0 to the bottom of the first line.
  EXPECT_EQ(stacked->height, stacked->lines[0].y + font.Height());
}

TEST_F(TextLayoutTest, BestFitTakesTheLargestSizeThatFits) {
  style.bestFit = true;
  style.minSize = 8;
  style.maxSize = 60;
  const std::string text = "The quick brown fox jumps over the lazy dog again and again";

  auto fitted = LayoutText(fonts, text, style, 300, 120);
  ASSERT_TRUE(fitted);
  EXPECT_TRUE(fitted->fits);
  // A result strictly between the limits shows that a size was searched for and that neither limit
  // was simply returned.
  EXPECT_LT(fitted->fontSize, 60);
  EXPECT_GT(fitted->fontSize, 8);
  TextStyle larger = style;
  larger.bestFit = false;
  // One size up, with fitting switched off, must overflow the same box; this is what proves the
  // fitted size is the largest.
  larger.fontSize = fitted->fontSize + 1;
  EXPECT_FALSE(LayoutText(fonts, text, larger, 300, 120)->fits);

  // Short text would fit at a greater size still, so the upper limit decides.
  EXPECT_EQ(LayoutText(fonts, "Hi", style, 300, 120)->fontSize, 60);
  // A box 5 high is too low even for the smallest size. The text is still laid out at that size,
  // and the block says that it does not fit.
  auto squeezed = LayoutText(fonts, text, style, 300, 5);
  EXPECT_EQ(squeezed->fontSize, 8);
  EXPECT_FALSE(squeezed->fits);
}

TEST_F(TextLayoutTest, MissingGlyphsBecomeOneMarkEach) {
  ASSERT_EQ(font.ReplacementMark(), U'\uFFFD');
  // CJK and emoji are not in DejaVu Sans; the right-to-left mark is invisible and dropped.
  auto block = LayoutText(fonts, "a\u4E2D\U0001F680b\u200F", style, 0, 0);
  ASSERT_TRUE(block);
  // Five code points go in and four come out: the ideograph and the emoji become one mark each,
  // even though the emoji takes four bytes in UTF-8.
  EXPECT_EQ(block->lines[0].text, "a\uFFFD\uFFFDb");
  auto image = RenderText(fonts, *block, Color{});
  ASSERT_TRUE(image);
  EXPECT_GT(image->image.width, 0);
}

TEST_F(TextLayoutTest, MissingFontIsAnErrorNamingTheFile) {
  LogCapture log;
  style.fontPath = "/nowhere/Missing.ttf";
  EXPECT_FALSE(LayoutText(fonts, "text", style, 100, 100));
  EXPECT_FALSE(LayoutText(fonts, "text", style, 100, 100));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nowhere/Missing.ttf"));
  // Both layouts failed, but the missing file is reported once and not at each attempt.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(ResolveFontPath("DejaVuSans-Bold"), kDefaultBoldFontPath);
}

TEST_F(TextLayoutTest, RendersShapedArabicInTheColourAsked) {
  style.horizontal = HorizontalAlign::Right;
  // The layout takes text that is already shaped and in display order, so the fixer has to run
  // first.
  auto block = LayoutText(fonts, ArabicFixer::Fix("لا يوجد اتصال بالإنترنت"), style, 200, 0);
  ASSERT_TRUE(block);
  auto image = RenderText(fonts, *block, Color{1, 0, 0, 0.5f});
  ASSERT_TRUE(image);
  const ImageData& pixels = image->image;
  ASSERT_EQ(pixels.width, block->width);
  // Low Arabic letters reach below the font's height: the picture grows to keep them.
  ASSERT_GE(pixels.height, block->height);
  // Four bytes a pixel, with no padding between rows.
  ASSERT_EQ(pixels.rgba.size(), static_cast<size_t>(pixels.width * pixels.height * 4));
  int inked = 0;
  int maxAlpha = 0;
  for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
    // The colour is the same in every pixel, empty ones included; only alpha draws the letters.
    EXPECT_EQ(pixels.rgba[i], 255);
    EXPECT_EQ(pixels.rgba[i + 1], 0);
    inked += pixels.rgba[i + 3] > 0;
    maxAlpha = std::max<int>(maxAlpha, pixels.rgba[i + 3]);
  }
  // Asks for ink on more than one pixel in twenty, so a few stray dots would not pass for text.
  EXPECT_GT(inked, pixels.width * pixels.height / 20);
  // Half opacity is 0.5 * 255 = 127.5, rounded up to 128 where a letter covers the pixel fully.
  EXPECT_EQ(maxAlpha, 128);

  // Empty text is not an error: both calls succeed, and the picture simply has no width.
  auto empty = LayoutText(fonts, "", style, 200, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(RenderText(fonts, *empty, Color{})->image.width, 0);
}

}  // namespace
}  // namespace kivo::text
