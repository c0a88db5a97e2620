#pragma once
// Arabic on labels: shaping, and the line adjustments that make a wrapped right-to-left text
// read from the top. Labels wrap and draw left to right, so a shaped paragraph (display
// order) wrapped as it is puts its logical end on the first line; a strongly negative line
// spacing stacks the lines upwards, which brings the logical start back to the top.
//
// Line spacing here is in hundredths of the font size added to the font's own line distance
// (0 is the font's spacing); the label itself keeps a multiple of that distance.
#include <string>
#include <string_view>

namespace kivo {

namespace ui {
class Label;
}

class FixArabicText {
 public:
  static constexpr float kArabicLineSpacing = -250;
  static constexpr float kQuestionLineSpacing = -280;

  // Shaped into presentation forms in display order, diacritics and Western digits kept.
  static std::string ConvertTextToArabic(std::string_view text);

  // With the Arabic locale and a label that is not centred: the lines stack upwards, the
  // largest font size becomes the current one, and with isAlignedToRight the text sits right,
  // vertically in the middle. A centred label keeps spacing and alignment; its wrapped Arabic
  // lines are ordered from the top by the label itself.
  static void ReverseLines(ui::Label& label, bool isAlignedToRight);
  // Back to the font's own line spacing.
  static void ReReverseLines(ui::Label& label, bool isAlignedToRight);
  // Quiz questions, whatever the locale: the lines stack upwards, the largest font size
  // becomes the current one, the top offset of the label's rect becomes 0 (the right offset
  // stays), and with isAlignedToRight the text sits right, vertically in the middle.
  static void ReverseLinesQuestions(ui::Label& label, bool isAlignedToRight);

  // The selected locale's code is "AR".
  static bool IsArabicLocale();
  // Sets the label's spacing from hundredths of the font size (see above).
  static void SetLineSpacing(ui::Label& label, float hundredths);
  static float LineSpacingOf(const ui::Label& label);
};

}  // namespace kivo
