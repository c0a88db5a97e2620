/*
 * Sets text and direction together on each call, so a label reused for other text after Arabic
 * loses its right-to-left flag.
 */
#include "core/shaped_text.h"

#include <string>

#include "engine/text/arabic_fixer.h"
#include "engine/ui/label.h"

namespace kivo {

void SetShapedText(ui::Label* label, std::string_view text, bool keepDiacritics) {
  if (!label) return;
  bool arabic = text::ArabicFixer::ContainsArabic(text);
  label->SetText(arabic ? text::ArabicFixer::Fix(text, keepDiacritics) : std::string(text));
  label->rightToLeft = arabic;
}

}  // namespace kivo
