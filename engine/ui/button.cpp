/*
 * Pointer clicks and calls from code share Press, which fires onClick only while the button is
 * active and interactable.
 */
#include "engine/ui/button.h"

#include "engine/runtime/registry.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Button)

void Button::OnPointerClick(const PointerEventData&) {
  Press();
}

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace kivo::ui
