#pragma once
// The layout pass: rects, layout groups and content size fitters of every canvas, computed
// once per frame before drawing (and on demand). After each pass, components implementing
// LayoutListener get DidLayout, so code can read final sizes there.
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo::ui {

class Canvas;

class LayoutListener {
 public:
  virtual ~LayoutListener() = default;
  virtual void DidLayout() = 0;
};

// Lays out every canvas now.
void UpdateLayout(World& world);
// Lays out the canvas of this object now.
void UpdateLayout(Object& object);
// Lays out what has not been laid out this frame (or was marked dirty).
void EnsureLayout(World& world);
void EnsureLayout(const Object& object);
// Asks for a new pass of the object's canvas before its rects are next read.
void MarkLayoutDirty(const Object& object);
void LayOutCanvas(Canvas& canvas);
std::vector<Canvas*> RootCanvases(World& world);

}  // namespace kivo::ui
