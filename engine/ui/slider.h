/*
 * Declares a Selectable whose limits, direction and visual references are public fields, while the
 * current number stays private behind setters that clamp it. Fields hands both kinds to a visitor
 * by name.
 */
#pragma once
// A value between min and max, shown by a fill and a handle and set by pressing or dragging
// along the slider.
#include "engine/runtime/enum_names.h"
#include "engine/runtime/event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace kivo::ui {

class Slider : public Selectable {
  KIVO_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  // Writing the limits directly leaves value_ and the visuals as they were; OnEnable clamps and
  // redraws.
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
    v.Field("direction", direction);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    // The visitor gets value_ itself, past Clamp, so a number outside the limits can land here;
    // DidLoadLayout brings it back in range.
    v.Field("value", value_);
    v.Field("onValueChanged", onValueChanged);
    v.Op("SetValue", &Slider::SetValue);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FromPointer(Vec2 canvasPoint);
  // 0 selects x and 1 selects y, as UpdateVisuals and FromPointer test it.
  int Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  }
  // Reversed directions start where the anchor coordinate is 1, so a value a quarter of the way
  // along puts the handle at 0.75.
  bool Reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  }
  float value_ = 0;
};

KIVO_ENUM_NAMES(Slider::Direction, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

}  // namespace kivo::ui
