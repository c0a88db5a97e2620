/*
 * Keeps a stack of clip rects in step with the clip push and pop items that masks add to the draw
 * list. Draw pushes before the children and DrawAfterChildren pops after them, while ClipRectOf
 * works out a clip from the parents without using the stack.
 */
#include "engine/ui/rect_mask.h"

#include <vector>

#include "engine/runtime/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(RectMask)

namespace {
std::vector<Rect>& ClipStack() {
  static std::vector<Rect> stack;
  return stack;
}
}  // namespace

const Rect* DrawClip() {
  return ClipStack().empty() ? nullptr : &ClipStack().back();
}
void ResetDrawClip() {
  ClipStack().clear();
}

void RectMask::Draw(DrawList& list) {
  // Remembered so that the pop matches the push even if the mask is enabled or disabled in
  // between.
  pushed_ = enabled();
  if (!pushed_) return;
  EnsureLayout(object());
  DrawItem item;
  item.kind = DrawItem::Kind::ClipPush;
  item.rect = RectOf(object()).CanvasRect();
  auto& stack = ClipStack();
  // Stored already cut by the outer masks, so the top entry alone is the whole clip.
  stack.push_back(stack.empty() ? item.rect : Intersect(stack.back(), item.rect));
  list.Add(item);
}

void RectMask::DrawAfterChildren(DrawList& list) {
  if (!pushed_) return;
  pushed_ = false;
  if (!ClipStack().empty()) ClipStack().pop_back();
  DrawItem item;
  item.kind = DrawItem::Kind::ClipPop;
  list.Add(item);
}

Rect ClipRectOf(const Object& object) {
  Rect clip{0, 0, CanvasSize().x, CanvasSize().y};
  for (const Object* o = &object; o; o = o->parent()) {
    auto* mask = o->GetComponent<RectMask>();
    // An object's own mask cuts its children, not itself.
    if (mask && mask->enabled() && o != &object) {
      if (auto* rt = o->GetComponent<RectTransform>()) clip = Intersect(clip, rt->CanvasRect());
    }
  }
  return clip;
}

}  // namespace kivo::ui
