#pragma once
// What drawable components hand to the renderer each frame. Components never call SDL: they
// add items to a DrawList in their space, and the renderer (window or offscreen surface)
// draws the list in order.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/image/image.h"
#include "engine/render/picture_edits.h"
#include "engine/runtime/math.h"

namespace kivo {

class Object;

// Canvas: the reference canvas of 1440 x 2560 units, origin bottom-left, y up, scaled to the
// target. World: world units seen through the active camera.
enum class DrawSpace { Canvas, World };

struct DrawItem {
  enum class Kind { Image, NineSlice, Solid, ClipPush, ClipPop };
  Kind kind = Kind::Image;
  DrawSpace space = DrawSpace::Canvas;
  // Image and Solid: the four corners bottom-left, bottom-right, top-right, top-left (any
  // rotation already applied). NineSlice and Clip: rect (axis-aligned).
  Vec2 quad[4];
  Rect rect;
  std::shared_ptr<const ImageData> image;  // null for Solid
  Rect source;                             // pixels in image, origin top-left
  Borders border;                          // NineSlice: picture pixels
  float borderScale = 1;                   // NineSlice: units per border pixel
  Color color;                             // tint and alpha
  // Image: what changed in place since earlier versions of the picture (null: unknown).
  std::shared_ptr<const PictureEdits> edits;
};

class DrawList {
 public:
  void Add(DrawItem item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }
  const std::vector<DrawItem>& items() const { return items_; }
  // The renderer moves items out of the list it hands to each drawable.
  std::vector<DrawItem>& mutableItems() { return items_; }

 private:
  std::vector<DrawItem> items_;
};

// A 2D affine map: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // This map after OTHER: (this * other)(p) = this(other(p)).
  Affine Times(const Affine& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
            c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
  }
};

// An object's own map into its parent's space, as Object::LocalToWorld applies it: scaled,
// then rotated (degrees, counter-clockwise), then moved.
inline Affine LocalAffine(Vec2 position, float degrees, Vec2 scale) {
  float cs = 1, sn = 0;
  if (degrees != 0) {
    cs = std::cos(degrees * kDegToRad);
    sn = std::sin(degrees * kDegToRad);
  }
  return {scale.x * cs, -scale.y * sn, scale.x * sn, scale.y * cs, position.x, position.y};
}

namespace detail {
// Kept by the renderer while it calls an object's drawables.
struct DrawingObject {
  const Object* object = nullptr;
  Affine world;
};
inline DrawingObject& CurrentDrawing() {
  static DrawingObject drawing;
  return drawing;
}
}  // namespace detail

// While the renderer calls an object's drawables, the world transform of that object (its
// local-to-world map, built once per object on the way down the tree), so that drawables place
// their corners without walking their parents again; null for any other object.
inline const Affine* DrawingTransform(const Object& object) {
  const detail::DrawingObject& d = detail::CurrentDrawing();
  return d.object == &object ? &d.world : nullptr;
}

// Set by the layer that knows what a subtree draws (the user interface): true when nothing of
// the object's subtree can show this frame (it lies wholly outside the clip being drawn), so
// the walk passes it by. Asked with the object's DrawingTransform at hand.
using HiddenSubtreeTest = bool (*)(const Object& object);
inline HiddenSubtreeTest& HiddenSubtree() {
  static HiddenSubtreeTest test = nullptr;
  return test;
}

// A component that draws. The renderer walks the active objects in hierarchy order and calls
// Draw before the object's children and DrawAfterChildren after them (clipping ends there).
// Each item's own `space` decides how it is drawn. An Image or Solid whose source is empty
// uses the whole picture.
//
// Order: world-space items first, sorted by their drawable's SortingKey (stable, so
// hierarchy order among equals), through the active camera; then canvas-space items in
// hierarchy order, where the SortingKey of the outermost canvas-space drawable of a subtree
// (a root canvas, say, returning its sortingOrder) orders that whole subtree against other
// subtrees (stable; keys of drawables inside the subtree are not used for canvas items).
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual void Draw(DrawList& list) = 0;
  virtual void DrawAfterChildren(DrawList&) {}
  // World-space drawables are sorted by (sortingLayer, sortingOrder) before canvases draw.
  virtual DrawSpace Space() const { return DrawSpace::Canvas; }
  virtual int SortingKey() const { return 0; }
};

}  // namespace kivo
