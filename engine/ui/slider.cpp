/*
 * Keeps a number inside its limits, turns it into anchor positions for the fill and handle, and
 * turns pointer positions back into that number. Presses and drags go through FromPointer to
 * SetNormalizedValue and SetValue, and end in Set, which clamps, compares, stores, redraws and
 * then notifies. Loading and enabling clamp value_ directly, so they raise no onValueChanged.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/layout_pass.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Slider)

std::string Slider::DidLoadLayout() {
  if (maxValue < minValue) return "maxValue must not be below minValue";
  value_ = Clamp(value_);
  return {};
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  value_ = Clamp(value_);
  UpdateVisuals();
}

float Slider::Clamp(float v) const {
  // std::clamp is undefined when its low bound is above its high one, and the public limits can be
  // swapped after loading, so they are sorted first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  // Compared after clamping: with whole numbers, a drag from 3.2 to 3.4 stays at 3 and neither
  // redraws nor notifies.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero; such a slider shows as empty.
  if (maxValue == minValue) return 0;
  return (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f));
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  int axis = Axis();
  auto set = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.Get()) {
    if (Reversed()) {
      set(fill->anchorMin, 1 - t);
      set(fill->anchorMax, 1);
    } else {
      set(fill->anchorMin, 0);
      set(fill->anchorMax, t);
    }
    MarkLayoutDirty(fill->object());
  }
  if (RectTransform* handle = handleRect.Get()) {
    float at = Reversed() ? 1 - t : t;
    set(handle->anchorMin, at);
    set(handle->anchorMax, at);
    MarkLayoutDirty(handle->object());
  }
}

void Slider::FromPointer(Vec2 p) {
  RectTransform* area = nullptr;
  // Anchors are fractions of the parent's rectangle, so the pointer is measured against the
  // handle's parent first, then the fill's, then the slider itself.
  if (handleRect && handleRect->object().parent())
    area = handleRect->object().parent()->GetComponent<RectTransform>();
  if (!area && fillRect && fillRect->object().parent())
    area = fillRect->object().parent()->GetComponent<RectTransform>();
  if (!area) area = object().GetComponent<RectTransform>();
  if (!area) return;
  EnsureLayout(object());
  Rect r = area->rect();
  Vec2 local = area->CanvasToLocal(p);
  int axis = Axis();
  float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  // With r.x = -50, width 200 and local.x = 0, t is 0.25.
  float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
  t = std::clamp(t, 0.f, 1.f);
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsActiveAndEnabled() && IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsActiveAndEnabled() && IsInteractable()) FromPointer(e.position);
}

}  // namespace kivo::ui
