#pragma once
// Clips the drawing and the presses of its children to its own rect (scroll viewports).
#include "engine/render/draw_list.h"
#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo::ui {

class RectMask : public Component, public Drawable {
  KIVO_COMPONENT(RectMask)
 public:
  template <class V>
  void Fields(V&) {}
  void Draw(DrawList& list) override;
  void DrawAfterChildren(DrawList& list) override;

 private:
  bool pushed_ = false;
};

// The canvas-space region an object is drawn in: its root canvas, cut by every active mask
// above it. Empty when nothing of it can show.
Rect ClipRectOf(const Object& object);

// The clip of the masks being drawn (the renderer is inside their subtrees), or null when
// none is; graphics entirely outside it are not drawn.
const Rect* DrawClip();
// Forgets the masks of an earlier draw (each root canvas starts afresh).
void ResetDrawClip();

}  // namespace kivo::ui
