#include "core/change_color_button.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ChangeColorButton)

std::string ChangeColorButton::DidLoadLayout() {
  if (!object().GetComponent<ui::Label>()) return "needs a Label on the same object";
  return {};
}

void ChangeColorButton::Start() {
  text_ = object().GetComponent<ui::Label>();
}

void ChangeColorButton::ChangeColor(bool active) {
  // The tabs may colour their labels before this label has started.
  if (!text_) text_ = object().GetComponent<ui::Label>();
  if (text_) text_->color = active ? colorGreen : colorBlack;
}

}  // namespace kivo
