/*
 * Keeps a control's pressed and selected flags and tints its target graphic to match. Pointer and
 * focus events set the flags and call ApplyState, which picks the colour and either sets it or
 * starts a fade that LateUpdate carries on. Focus goes through the world's event system, which
 * Select asks for it.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/runtime/object.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

void Selectable::Awake() {
  RectOf(object());
  if (!targetGraphic) targetGraphic.Reset(object().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  ApplyState(true);
}

void Selectable::OnDisable() {
  // A control disabled while held would otherwise come back pressed.
  pressed_ = false;
  if (selected_)
    if (auto* es = EventSystem::Of(world())) es->SetSelected(nullptr);
  ApplyState(true);
}

bool Selectable::IsInteractable() const {
  return interactable && groups_.Interactable(object());
}

Selectable::State Selectable::CurrentState() const {
  // The order is the priority: a disabled control shows as such even while pressed or selected.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (selected_) return State::Selected;
  return State::Normal;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyState(false);
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // No IsInteractable check, so a control turned off while held still lets go.
  pressed_ = false;
  ApplyState(false);
}

void Selectable::OnSelect() {
  selected_ = true;
  ApplyState(false);
}

void Selectable::OnDeselect() {
  selected_ = false;
  ApplyState(false);
}

void Selectable::Select() {
  if (auto* es = EventSystem::Of(world())) es->SetSelected(this);
}

void Selectable::ApplyState(bool instant) {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != Transition::ColorTint) return;
  kivo::Color target;
  switch (CurrentState()) {
    case State::Normal:
      target = colors.normalColor;
      break;
    case State::Highlighted:
      target = colors.highlightedColor;
      break;
    case State::Pressed:
      target = colors.pressedColor;
      break;
    case State::Selected:
      target = colors.selectedColor;
      break;
    case State::Disabled:
      target = colors.disabledColor;
      break;
  }
  float m = colors.colorMultiplier;
  target = {std::min(1.f, target.r * m), std::min(1.f, target.g * m), std::min(1.f, target.b * m),
            std::min(1.f, target.a * m)};
  // LateUpdate comes here each frame; without this return the fade would restart every time and
  // never finish.
  if (haveTarget_ && target == to_ && !instant) return;
  haveTarget_ = true;
  to_ = target;
  if (instant || colors.fadeDuration <= 0) {
    g->tint = target;
    fadeLeft_ = 0;
  } else {
    // Starting from the tint on show lets a fade interrupt another without a jump.
    from_ = g->tint;
    fadeLeft_ = colors.fadeDuration;
  }
}

void Selectable::LateUpdate() {
  // Code may change interactable or a canvas group at any time.
  ApplyState(false);
  Graphic* g = targetGraphic.Get();
  if (!g || fadeLeft_ <= 0) return;
  fadeLeft_ = std::max(0.f, fadeLeft_ - world().time().unscaledDeltaTime);
  // With fadeDuration 0.1 and 0.075 left, t = 0.25; at 0 left t is 1, exactly the target.
  float t = colors.fadeDuration > 0 ? 1 - fadeLeft_ / colors.fadeDuration : 1;
  g->tint = {from_.r + (to_.r - from_.r) * t, from_.g + (to_.g - from_.g) * t,
             from_.b + (to_.b - from_.b) * t, from_.a + (to_.a - from_.a) * t};
}

}  // namespace kivo::ui
