#pragma once
// Rect layout: a user-interface object's rectangle relative to its parent's, from anchors,
// pivot, anchored position and size delta. The layout pass computes the rect and places
// the object (its localPosition is the pivot's place in the parent's rect).
#include "engine/runtime/canvas_size.h"
#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo::ui {

// The reference canvas: 1440 x 2560 units, origin bottom-left, y up.
inline constexpr Vec2 kReferenceSize{1440, 2560};
// The canvas in use: the reference size, taller on a window taller than 9:16.
using kivo::CanvasSize;

enum class Edge { Left, Right, Top, Bottom };

// What a rect is computed from. Code writes these fields directly, so the inputs of all
// rects are kept side by side in blocks (RectInputsVersion compares them in one sweep).
struct RectInputs {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
};

// Grows when any rect's inputs differ from what the last call saw; one sweep over the inputs
// of every rect alive, with no pointer followed.
uint64_t RectInputsVersion();

class RectTransform : public Component {
  KIVO_COMPONENT(RectTransform)
 private:
  RectInputs& inputs_;

 public:
  RectTransform();
  ~RectTransform() override;

  // The fields are this rect's slot among the inputs of all rects.
  Vec2& anchorMin = inputs_.anchorMin;
  Vec2& anchorMax = inputs_.anchorMax;
  Vec2& pivot = inputs_.pivot;
  Vec2& anchoredPosition = inputs_.anchoredPosition;
  Vec2& sizeDelta = inputs_.sizeDelta;

  template <class V>
  void Fields(V& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
  }
  std::string DidLoadLayout() override;

  // The rect in the object's own space (the pivot at the origin), as of the last layout.
  Rect rect() const { return rect_; }
  Vec2 size() const { return {rect_.width, rect_.height}; }
  // The size this rect has inside a parent of the given size.
  Vec2 SizeIn(Vec2 parentSize) const;
  Vec2 lastParentSize() const { return parentSize_; }

  // Computes the rect inside parentRect (the parent's own space) and places the object.
  void Apply(const Rect& parentRect);
  // Sets sizeDelta so that the size along axis (0 = x, 1 = y) is size with today's anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Anchors to one parent edge and places the rect inset from it with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Stretches over the whole parent rect.
  void Stretch();

  // Corners in canvas units: bottom-left, bottom-right, top-right, top-left.
  void CanvasCorners(Vec2 out[4]) const;
  // The axis-aligned bounds of the corners, in canvas units.
  Rect CanvasRect() const;
  // A canvas point in this object's own space.
  Vec2 CanvasToLocal(Vec2 canvasPoint) const;
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;

 private:
  Rect rect_{-50, -50, 100, 100};
  Vec2 parentSize_;
};

// The object's rect transform, added when missing.
RectTransform& RectOf(Object& object);

// Canvas units of a point in an object's own space, and back.
Vec2 ToCanvas(const Object& object, Vec2 local);
Vec2 FromCanvas(const Object& object, Vec2 canvasPoint);

Rect Intersect(const Rect& a, const Rect& b);
bool Overlaps(const Rect& a, const Rect& b);

}  // namespace kivo::ui
