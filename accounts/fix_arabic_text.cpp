#include "accounts/fix_arabic_text.h"

#include <algorithm>
#include <cctype>

#include "engine/text/arabic_fixer.h"
#include "engine/text/localization.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

namespace {

bool IsCentred(const ui::Label& label) {
  return static_cast<int>(label.alignment) % 3 == 1;
}

// The size the label shows now: after best fit once its rect has been laid out (before that
// best fit would measure a default rect and lock the text small).
float CurrentFontSize(ui::Label& label) {
  auto* rt = label.object().GetComponent<ui::RectTransform>();
  bool laidOut = rt && rt->lastParentSize().x > 0 && rt->lastParentSize().y > 0;
  if (label.resizeTextForBestFit && laidOut) return label.ShownFontSize();
  return label.fontSize;
}

void StackUpwards(ui::Label& label, float spacing, bool isAlignedToRight) {
  FixArabicText::SetLineSpacing(label, spacing);
  // The stacking already orders the lines; the label must not reorder them again.
  label.rightToLeft = false;
  label.resizeTextMaxSize = CurrentFontSize(label);
  if (isAlignedToRight) label.alignment = ui::TextAnchor::MiddleRight;
}

}  // namespace

std::string FixArabicText::ConvertTextToArabic(std::string_view text) {
  return text::ArabicFixer::Fix(text, /*keepDiacritics=*/true, /*hinduDigits=*/false);
}

bool FixArabicText::IsArabicLocale() {
  std::string code = text::Localization::Shared().SelectedCode();
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return code == "AR";
}

void FixArabicText::SetLineSpacing(ui::Label& label, float hundredths) {
  label.lineSpacing = 1 + hundredths / 100;
}

float FixArabicText::LineSpacingOf(const ui::Label& label) {
  return (label.lineSpacing - 1) * 100;
}

void FixArabicText::ReverseLines(ui::Label& label, bool isAlignedToRight) {
  if (!IsArabicLocale()) return;
  if (IsCentred(label)) {
    label.rightToLeft = text::ArabicFixer::ContainsArabic(label.text);
    return;
  }
  StackUpwards(label, kArabicLineSpacing, isAlignedToRight);
}

void FixArabicText::ReReverseLines(ui::Label& label, bool) {
  SetLineSpacing(label, 0);
  label.rightToLeft = false;
}

void FixArabicText::ReverseLinesQuestions(ui::Label& label, bool isAlignedToRight) {
  StackUpwards(label, kQuestionLineSpacing, isAlignedToRight);
  auto& rt = ui::RectOf(label.object());
  // The top offset is the distance from the anchors' top to the rect's top edge; setting it
  // keeps the bottom edge where it is, as the pivot-weighted move below does.
  float top = rt.anchoredPosition.y + rt.sizeDelta.y * (1 - rt.pivot.y);
  float change = -top;
  rt.sizeDelta.y += change;
  rt.anchoredPosition.y += change * rt.pivot.y;
}

}  // namespace kivo
