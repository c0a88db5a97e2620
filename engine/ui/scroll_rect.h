#pragma once
// A scroll view: its content moves inside a viewport when dragged or turned with the wheel,
// optionally gliding on after a fling. normalizedPosition is (0..1, 0..1): x 0 = left,
// y 1 = top. onValueChanged carries it whenever the content has moved (after layout).
#include "engine/runtime/enum_names.h"
#include "engine/runtime/event.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

class ScrollRect : public Component, public PointerHandler, public LayoutListener {
  KIVO_COMPONENT(ScrollRect)
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // its own rect when not set
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60;     // canvas units per wheel step
  Event<Vec2> onValueChanged;

  template <class V>
  void Fields(V& v) {
    v.Field("content", content);
    v.Field("viewport", viewport);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("movementType", movementType);
    v.Field("elasticity", elasticity);
    v.Field("inertia", inertia);
    v.Field("decelerationRate", decelerationRate);
    v.Field("scrollSensitivity", scrollSensitivity);
    v.Field("onValueChanged", onValueChanged);
    v.Op("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    v.Op("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    v.Op("StopMovement", &ScrollRect::StopMovement);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Update() override;

  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  bool HandlesDrag() const override { return true; }
  bool HandlesScroll() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void DidLayout() override;

 private:
  RectTransform* View();
  // Content and view bounds in the view's own space.
  bool Bounds(Rect& view, Rect& contentBounds);
  // How far the content lies outside the view along each scrolling axis (0 inside).
  Vec2 Overshoot(Vec2 delta);
  void MoveContent(Vec2 delta, bool clamp);
  float Normalized(int axis);
  void SetNormalized(int axis, float value);

  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 lastDragPosition_;
  bool havePrevious_ = false;
  Vec2 previousPosition_, previousContentSize_, previousViewSize_;
};

KIVO_ENUM_NAMES(ScrollRect::MovementType, Unrestricted, Elastic, Clamped)

}  // namespace kivo::ui
