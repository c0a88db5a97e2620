#include "engine/ui/canvas.h"

#include "engine/runtime/registry.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Canvas)

void Canvas::Awake() {
  RectOf(object());
  // Rows a scroll view clips away are passed by wherever canvases draw.
  HiddenSubtree() = &HiddenByClip;
}

namespace {
Canvas*& Drawing() {
  static Canvas* canvas = nullptr;
  return canvas;
}
}  // namespace

void Canvas::Draw(DrawList&) {
  EnsureLayout(object());
  if (!Drawing() && IsRoot()) Drawing() = this;
}

void Canvas::DrawAfterChildren(DrawList&) {
  if (Drawing() == this) Drawing() = nullptr;
}

void Canvas::OnDisable() {
  // Switched off or going while its tree draws: it no longer names the drawn tree.
  if (Drawing() == this) Drawing() = nullptr;
}

Canvas::~Canvas() {
  if (Drawing() == this) Drawing() = nullptr;
}

Canvas* DrawingCanvas() {
  return Drawing();
}

bool Canvas::IsRoot() const {
  for (Object* p = object().parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* RootCanvasOf(const Object& object) {
  Canvas* found = nullptr;
  for (const Object* o = &object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

}  // namespace kivo::ui
