/*
 * Keeps one label highlighted by repainting them all, found through the world, instead of
 * remembering which was chosen. No selection is stored, so the label's colour is its only record.
 */
#include "accounts/text_selection.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TextSelection)

std::string TextSelection::DidLoadLayout() {
  if (!object().GetComponent<ui::Label>()) return "needs a Label on the same object";
  return {};
}

void TextSelection::Awake() {
  if (!mainText) Paint(initColor);
}

void TextSelection::OnTextClick() {
  // The reset repaints this label as well, so the highlight has to come after it.
  ResetTextColors();
  Paint(myColor);
}

void TextSelection::SetColorToGray() {
  Paint(initColor);
}

void TextSelection::ResetTextColors() {
  // Hidden tabs too, so that none shows a stale highlight when it appears.
  for (TextSelection* other : world().FindObjectsOfType<TextSelection>(/*includeInactive=*/true))
    other->Paint(initColor);
}

void TextSelection::Paint(const kivo::Color& color) {
  if (auto* label = object().GetComponent<ui::Label>()) label->color = color;
}

}  // namespace kivo
