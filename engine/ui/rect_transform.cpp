/*
 * Turns anchors, pivot, position and size into a rect, and converts points between an object's
 * local space and canvas units. The inputs live in a shared pool, where a sweep compares them with
 * their last seen copy and raises a version when something differs. Apply takes the parent's rect,
 * so parents must be applied before their children; the corner, hit and canvas rect methods then
 * read the rect_ it stored.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/runtime/registry.h"
#include "engine/ui/canvas.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(RectTransform)

namespace {

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// The inputs of every rect, in blocks that never move (a field is a reference into them), with
// the copy the last sweep saw beside them. Freed slots are reused; what a freed slot holds
// stays as the sweep saw it, so it reads as unchanged.
class InputsPool {
 public:
  RectInputs& Take() {
    std::lock_guard lock(mutex_);
    RectInputs* slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      // Only the newest block can have unused room, since returned slots go through free_.
      if (blocks_.empty() || blocks_.back()->used == kBlock)
        blocks_.push_back(std::make_unique<Block>());
      Block& b = *blocks_.back();
      slot = &b.live[b.used++];
    }
    *slot = RectInputs{};
    return *slot;
  }
  void Give(RectInputs& slot) {
    std::lock_guard lock(mutex_);
    free_.push_back(&slot);
  }
  uint64_t Version() {
    std::lock_guard lock(mutex_);
    bool changed = false;
    for (auto& b : blocks_) {
      // Compares just the slots handed out so far in this block.
      const size_t bytes = b->used * sizeof(RectInputs);
      // Bit for bit: a zero's sign or a NaN counts as a change, which only costs a check.
      if (std::memcmp(b->live, b->seen, bytes) != 0) {
        std::memcpy(b->seen, b->live, bytes);
        changed = true;
      }
    }
    // Rises by one per sweep, however many rects changed.
    if (changed) ++version_;
    return version_;
  }

 private:
  static constexpr size_t kBlock = 512;
  // seen[i] is the copy of live[i] taken when a sweep last found this block changed.
  struct Block {
    RectInputs live[kBlock];
    RectInputs seen[kBlock];
    size_t used = 0;
  };
  std::mutex mutex_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<RectInputs*> free_;
  uint64_t version_ = 1;
};

InputsPool& Pool() {
  // Never destroyed: rects of objects that outlive main still give their slots back.
  static InputsPool* pool = new InputsPool;
  return *pool;
}

}  // namespace

uint64_t RectInputsVersion() {
  return Pool().Version();
}

RectTransform::RectTransform() : inputs_(Pool().Take()) {}

RectTransform::~RectTransform() {
  // Gives the slot back for reuse by a later rect, so no reference to these fields may outlive the
  // component.
  Pool().Give(inputs_);
}

std::string RectTransform::DidLoadLayout() {
  auto bad = [](Vec2 v) { return v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1; };
  if (bad(anchorMin) || bad(anchorMax)) return "anchors must lie between 0 and 1";
  if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
    return "anchorMin must not exceed anchorMax";
  return {};
}

Vec2 RectTransform::SizeIn(Vec2 parentSize) const {
  // Anchors 0.25 to 0.75 in a parent 800 wide, with sizeDelta -20, give 400 - 20 = 380.
  return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
          parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

void RectTransform::Apply(const Rect& parent) {
  // Kept for SetSizeWithCurrentAnchors, which has no parent rect at hand.
  parentSize_ = {parent.width, parent.height};
  Vec2 size = SizeIn(parentSize_);
  Vec2 reference{parent.x + parent.width * Lerp(anchorMin.x, anchorMax.x, pivot.x),
                 parent.y + parent.height * Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  // Local coordinates have the pivot at 0: a width of 380 with pivot 0.5 starts at -190.
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  object().SetLocalPosition(reference + anchoredPosition);
}

// Solves SizeIn for sizeDelta, using the parent size of the last Apply. rect_ keeps its old size
// until Apply runs again.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis == 0)
    sizeDelta.x = size - parentSize_.x * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - parentSize_.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  bool horizontal = edge == Edge::Left || edge == Edge::Right;
  bool far = edge == Edge::Right || edge == Edge::Top;
  float anchor = far ? 1.f : 0.f;
  if (horizontal) {
    // With both anchors on one edge the parent adds nothing to the size, so sizeDelta is the size
    // itself.
    anchorMin.x = anchorMax.x = anchor;
    sizeDelta.x = size;
    // Places the pivot: from the right edge with inset 10, size 100 and pivot 0.5 it lies at -60,
    // which puts the right side at -10.
    anchoredPosition.x = far ? -inset - size * (1 - pivot.x) : inset + size * pivot.x;
  } else {
    anchorMin.y = anchorMax.y = anchor;
    sizeDelta.y = size;
    anchoredPosition.y = far ? -inset - size * (1 - pivot.y) : inset + size * pivot.y;
  }
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

void RectTransform::CanvasCorners(Vec2 out[4]) const {
  const Rect& r = rect_;
  Vec2 local[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  // Transforms each corner by itself, so a turned or scaled object keeps its true outline.
  for (int i = 0; i < 4; ++i) out[i] = ToCanvas(object(), local[i]);
}

// The upright box around the corners; for a turned object it is larger than the rect, about 141
// wide for a square of 100 at 45 degrees.
Rect RectTransform::CanvasRect() const {
  Vec2 c[4];
  CanvasCorners(c);
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, c[i].x);
    maxX = std::max(maxX, c[i].x);
    minY = std::min(minY, c[i].y);
    maxY = std::max(maxY, c[i].y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 RectTransform::CanvasToLocal(Vec2 p) const {
  return FromCanvas(object(), p);
}

bool RectTransform::ContainsCanvasPoint(Vec2 p) const {
  // Tests in local space, so a turned rect is hit by its real shape and not by the box of
  // CanvasRect.
  return rect_.Contains(CanvasToLocal(p));
}

RectTransform& RectOf(Object& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return *object.AddComponent<RectTransform>();
}

namespace {
// The root canvas's rect is centred on its object; canvas units start at its bottom-left.
Vec2 CanvasOrigin() {
  return CanvasSize() * 0.5f;
}
}  // namespace

Vec2 ToCanvas(const Object& object, Vec2 local) {
  // The object being drawn has its world transform and its root canvas at hand.
  if (const Affine* t = DrawingTransform(object))
    if (Canvas* canvas = DrawingCanvas())
      return canvas->object().WorldToLocal(t->Apply(local)) + CanvasOrigin();
  Vec2 world = object.LocalToWorld(local);
  Canvas* canvas = RootCanvasOf(object);
  // Without a root canvas, world coordinates stand in for canvas units, here and in FromCanvas.
  if (!canvas) return world;
  return canvas->object().WorldToLocal(world) + CanvasOrigin();
}

Vec2 FromCanvas(const Object& object, Vec2 p) {
  Canvas* canvas = RootCanvasOf(object);
  // Undoes ToCanvas in reverse order: the origin comes off first, then canvas to world, then world
  // to local.
  Vec2 world = canvas ? canvas->object().LocalToWorld(p - CanvasOrigin()) : p;
  return object.WorldToLocal(world);
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rects that do not meet give a size of 0, never a negative one: spans 0 to 10 and 20 to 30 give
  // x 20, width 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Overlaps(const Rect& a, const Rect& b) {
  // Strict comparisons: rects that only share an edge do not overlap.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace kivo::ui
