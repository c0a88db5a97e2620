/*
 * Moves a content rect within a view in answer to drags, the wheel, gliding, springing back and
 * calls from code. Each of these works out a movement in the view's space and hands it to
 * MoveContent, the one place that shifts the content; Bounds and Overshoot supply the
 * measurements. OnDrag builds up velocity_, which Update spends once dragging_ is off. Entry
 * points that measure call EnsureLayout first, since the rects are only as fresh as the last
 * layout. DidLayout compares with the previous layout to report changes.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(ScrollRect)

namespace {
float& Axis(Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Axis(const Rect& r, int axis) {
  return axis == 0 ? r.x : r.y;
}
float Size(const Rect& r, int axis) {
  return axis == 0 ? r.width : r.height;
}
}  // namespace

std::string ScrollRect::DidLoadLayout() {
  if (!content) return "a scroll view needs its content";
  // The rate is the base of a power in Update: above 1 a glide would speed up instead of dying
  // out.
  if (decelerationRate < 0 || decelerationRate > 1)
    return "decelerationRate must lie between 0 and 1";
  return {};
}

void ScrollRect::Awake() {
  RectOf(object());
}

RectTransform* ScrollRect::View() {
  if (viewport) return viewport.Get();
  return object().GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(Rect& view, Rect& bounds) {
  RectTransform* v = View();
  RectTransform* c = content.Get();
  if (!v || !c) return false;
  view = v->rect();
  Vec2 corners[4];
  c->CanvasCorners(corners);
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  // All four corners go through canvas units, so the box also holds for content that is scaled,
  // turned or nested deeper than the view.
  for (Vec2 p : corners) {
    Vec2 l = FromCanvas(v->object(), p);
    minX = std::min(minX, l.x);
    maxX = std::max(maxX, l.x);
    minY = std::min(minY, l.y);
    maxY = std::max(maxY, l.y);
  }
  bounds = {minX, minY, maxX - minX, maxY - minY};
  // Content smaller than the view counts as view-sized around its pivot: it cannot scroll.
  for (int axis = 0; axis < 2; ++axis) {
    float cs = Size(bounds, axis), vs = Size(view, axis);
    if (cs >= vs) continue;
    float pivot = axis == 0 ? c->pivot.x : c->pivot.y;
    // A view 300 wide and content 100 wide with pivot 0.5: grow = 200, the left edge moves out by
    // 100 and the width becomes 300. With pivot.y = 1 the top edge stays put.
    float grow = vs - cs;
    if (axis == 0) {
      bounds.x -= grow * pivot;
      bounds.width = vs;
    } else {
      bounds.y -= grow * pivot;
      bounds.height = vs;
    }
  }
  return true;
}

// The result is the movement that would bring the content back once delta is applied, so its sign
// points inwards. An axis that does not scroll gives 0.
Vec2 ScrollRect::Overshoot(Vec2 delta) {
  Rect view, b;
  if (!Bounds(view, b)) return {};
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float min = Axis(b, axis) + Axis(delta, axis), max = min + Size(b, axis);
    float viewMin = Axis(view, axis), viewMax = viewMin + Size(view, axis);
    // Content is at least view-sized here, so only one side can gape. View 0 to 100, content 10 to
    // 310: minOffset = -10, a move back by 10.
    float minOffset = viewMin - min, maxOffset = viewMax - max;
    if (minOffset < -0.001f)
      Axis(out, axis) = minOffset;
    else if (maxOffset > 0.001f)
      Axis(out, axis) = maxOffset;
  }
  return out;
}

void ScrollRect::MoveContent(Vec2 delta, bool clamp) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // A delta of 30 with only 10 left to the edge has an overshoot of -20, which leaves 10.
  if (clamp) delta += Overshoot(delta);
  if (delta.x == 0 && delta.y == 0) return;
  // View-space movement into the content's parent space (the viewport, or a plain parent).
  RectTransform* v = View();
  Vec2 parentDelta = delta;
  if (v && c->object().parent() && c->object().parent() != &v->object()) {
    Object& parent = *c->object().parent();
    // Two points are converted and subtracted so that the parent's position drops out and only its
    // scale and rotation act on the movement.
    Vec2 a = FromCanvas(parent, ToCanvas(v->object(), {0, 0}));
    Vec2 b = FromCanvas(parent, ToCanvas(v->object(), delta));
    parentDelta = b - a;
  }
  c->anchoredPosition += parentDelta;
  // Moved at once as the next layout would, so positions read back right away. No mark: the
  // frame's check sees the move and places only the content, whose children keep their sizes.
  c->object().SetLocalPosition(c->object().localPosition() + parentDelta);
}

float ScrollRect::Normalized(int axis) {
  EnsureLayout(object());
  Rect view, b;
  if (!Bounds(view, b)) return 0;
  float hidden = Size(b, axis) - Size(view, axis);
  float viewMin = Axis(view, axis), contentMin = Axis(b, axis);
  // Nothing is hidden, so the division below has no meaning; the answer is one end or the other.
  if (hidden <= 0.001f) return viewMin > contentMin + 0.001f ? 1.f : 0.f;
  // View from 0, 400 long, content from -150, 1000 long: hidden = 600 and (0 + 150) / 600 = 0.25.
  return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalized(int axis, float value) {
  EnsureLayout(object());
  Rect view, b;
  if (!Bounds(view, b)) return;
  float hidden = Size(b, axis) - Size(view, axis);
  // Normalized solved for the content's lower edge: 0.25 of 600 hidden puts it 150 below the
  // view's.
  float target = Axis(view, axis) - value * hidden;
  Vec2 delta;
  Axis(delta, axis) = target - Axis(b, axis);
  bool keepH = horizontal, keepV = vertical;
  horizontal = vertical = true;  // code may place any axis
  // Unclamped, so a value outside 0 to 1 places the content past the edge; in Elastic mode Update
  // then springs it back.
  MoveContent(delta, false);
  horizontal = keepH;
  vertical = keepV;
  // A glide still running would carry the content off the place just set.
  Axis(velocity_, axis) = 0;
}

Vec2 ScrollRect::normalizedPosition() {
  return {Normalized(0), Normalized(1)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalized(0, p.x);
  SetNormalized(1, p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
  SetNormalized(0, x);
}
void ScrollRect::SetVerticalNormalizedPosition(float y) {
  SetNormalized(1, y);
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  // Touching the view stops a glide under way.
  velocity_ = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!IsActiveAndEnabled()) return;
  EnsureLayout(object());
  RectTransform* v = View();
  if (!v) return;
  Vec2 delta = FromCanvas(v->object(), e.position) - FromCanvas(v->object(), e.position - e.delta);
  if (movementType == MovementType::Elastic) {
    // Beyond the edge the content follows the finger at half speed.
    Vec2 over = Overshoot(delta);
    if (over.x != 0) delta.x += over.x * 0.5f;
    if (over.y != 0) delta.y += over.y * 0.5f;
  }
  MoveContent(delta, movementType == MovementType::Clamped);
  // The floor keeps a zero or tiny frame time from giving an endless or huge speed.
  float dt = std::max(world().time().unscaledDeltaTime, 1.f / 120);
  Vec2 instant = delta / dt;
  // Averaging smooths uneven events: a steady 800 units per second from rest reads 400, 600, 700.
  velocity_ = velocity_ * 0.5f + instant * 0.5f;
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  if (!IsActiveAndEnabled()) return;
  EnsureLayout(object());
  Vec2 d = e.scrollDelta;
  d.y = -d.y;  // wheel away from the user moves the content down (shows what is above)
  if (vertical && !horizontal) {
    // A view with one axis takes the stronger wheel direction, so a sideways wheel scrolls a
    // vertical list too.
    if (std::abs(d.x) > std::abs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::abs(d.y) > std::abs(d.x)) d.x = d.y;
    d.y = 0;
  }
  // Elastic views are clamped here as well: the wheel stops at the edge and leaves nothing to
  // spring back.
  MoveContent(d * scrollSensitivity, movementType != MovementType::Unrestricted);
}

void ScrollRect::Update() {
  if (dragging_) return;
  float dt = world().time().unscaledDeltaTime;
  if (dt <= 0) return;
  EnsureLayout(object());
  if (movementType == MovementType::Elastic) {
    Vec2 over = Overshoot({});
    if (over.x != 0 || over.y != 0) {
      // With elasticity 0.1 and dt 0.02, k = 0.2: 50 units beyond the edge become 40. The cap at 1
      // stops a long frame from overshooting the edge.
      float k = elasticity > 0 ? std::min(1.f, dt / elasticity) : 1.f;
      Vec2 step = over * k;
      // The last half unit goes in one step, as a share of the rest would never quite arrive.
      if (std::abs(over.x) < 0.5f) step.x = over.x;
      if (std::abs(over.y) < 0.5f) step.y = over.y;
      MoveContent(step, false);
      // Otherwise the glide would push outwards against the spring.
      if (over.x != 0) velocity_.x = 0;
      if (over.y != 0) velocity_.y = 0;
    }
  }
  if (!inertia || (velocity_.x == 0 && velocity_.y == 0)) return;
  // The power of dt makes the loss independent of frame rate: at 0.135, a speed of 1000 is 135
  // after one second.
  velocity_ = velocity_ * std::pow(decelerationRate, dt);
  if (std::abs(velocity_.x) < 1) velocity_.x = 0;
  if (std::abs(velocity_.y) < 1) velocity_.y = 0;
  // An Elastic glide may run past the edge; the next Update pulls it back.
  MoveContent(velocity_ * dt, movementType == MovementType::Clamped);
}

void ScrollRect::DidLayout() {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return;
  Vec2 pos = c->anchoredPosition, cs = c->size(), vs = v->size();
  bool changed = !havePrevious_ || pos != previousPosition_ || cs != previousContentSize_ ||
                 vs != previousViewSize_;
  bool first = !havePrevious_;
  havePrevious_ = true;
  // Stored before the event, so a layout run while a handler works compares with the new values.
  // The first layout only records.
  previousPosition_ = pos;
  previousContentSize_ = cs;
  previousViewSize_ = vs;
  if (changed && !first) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace kivo::ui
