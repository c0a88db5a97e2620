#pragma once
// What drawable components hand to the renderer each frame. Components never call SDL: they
// add items to a DrawList in their space, and the renderer (window or offscreen surface)
// draws the list in order.
#include <memory>
#include <vector>

#include "engine/image/image.h"
#include "engine/render/picture_edits.h"
#include "engine/runtime/math.h"

namespace kivo {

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
