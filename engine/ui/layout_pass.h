#pragma once
// The layout pass: rects, layout groups and content size fitters of every canvas, computed
// when something changed, checked once per frame before drawing (and on demand). After each pass,
// components implementing LayoutListener get DidLayout, so code can read final sizes there.
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo::ui {

class Canvas;

class LayoutListener {
 public:
  virtual ~LayoutListener() = default;
  virtual void DidLayout() = 0;
};

// A canvas is laid out again only when something that can move one of its rects changed
// since its last pass: a mark (MarkLayoutDirty), a change of the tree's shape (objects added,
// removed, moved, activated or deactivated; components added, removed, enabled or disabled),
// a rect's anchors, pivot, position or size, a place set by hand, the settings of a layout
// group, a fitter or a layout element, or the settings behind a size the pass asked a graphic
// for (a text, a picture; a text whose size nothing asks for moves no rect). Otherwise its
// rects, and the places of its objects, stand from the last pass.
//
// Lays out every canvas now, changed or not.
void UpdateLayout(World& world);
// Lays out the canvas of this object now.
void UpdateLayout(Object& object);
// Once a frame, after LateUpdate: lays out every canvas in which anything changed.
void CheckLayout(World& world);
// Before rects are read: lays out what changed. Within one frame, after a canvas was checked,
// only marks and changes of the tree's shape are looked for again (cheap); a rect field
// written by code and read back in the same frame needs MarkLayoutDirty first.
void EnsureLayout(World& world);
void EnsureLayout(Canvas& canvas);
void EnsureLayout(const Object& object);
// Asks for a new pass of the object's canvas before its rects are next read.
void MarkLayoutDirty(const Object& object);
void LayOutCanvas(Canvas& canvas);
// While a canvas draws: whether the object's subtree lies wholly outside the clip of the masks
// being drawn, so that none of it would draw (the renderer then passes it by).
bool HiddenByClip(const Object& object);
std::vector<Canvas*> RootCanvases(World& world);

}  // namespace kivo::ui
