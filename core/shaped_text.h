#pragma once
// Shows a text from the backend or the store on a label: Arabic is shaped and laid out right
// to left, any other text is shown as it is, left to right.
#include <string_view>

namespace kivo {

namespace ui {
class Label;
}

void SetShapedText(ui::Label* label, std::string_view text, bool keepDiacritics = true);

}  // namespace kivo
