/*
 * Holds what widgets share when drawn: Draw filters out graphics that are disabled or clipped away
 * and passes the rest to the subclass's DrawGraphic. The canvas group functions walk from an
 * object up through its parents, combining settings until a group ignores those above it.
 */
#include "engine/ui/graphic.h"

#include "engine/runtime/object.h"
#include "engine/runtime/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

kivo::Color Multiply(const kivo::Color& a, const kivo::Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void Graphic::Draw(DrawList& list) {
  // The renderer may walk disabled components; a disabled graphic shows nothing.
  if (!enabled()) return;
  // The canvas being drawn laid its tree out before its first graphic.
  if (!DrawingCanvas()) EnsureLayout(object());
  // Rows scrolled out of a view cost nothing (no text is rasterised for them).
  if (const Rect* clip = DrawClip())
    if (auto* rt = object().GetComponent<RectTransform>(); rt && !Overlaps(rt->CanvasRect(), *clip))
      return;
  DrawGraphic(list);
}

kivo::Color Graphic::DrawColor() const {
  kivo::Color c = Multiply(color, tint);
  // Groups fade only the alpha; the colour channels come from color and tint alone.
  c.a *= GroupAlpha(object());
  return c;
}

// By default a graphic offers no size, and min and preferred are left untouched.
bool Graphic::LayoutSizes(int, float&, float&) {
  return false;
}

float GroupAlpha(const Object& object) {
  float alpha = 1;
  for (const Object* o = &object; o; o = o->parent()) {
    auto* g = o->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    // Alphas multiply, so two nested groups at 0.5 give 0.25.
    alpha *= g->alpha;
    if (g->ignoreParentGroups) break;
  }
  return alpha;
}

bool GroupsInteractable(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    auto* g = o->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    // Tested before ignoreParentGroups, so a group that ignores its parents still applies its own
    // setting.
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

bool GroupsBlockRaycasts(const Object& object) {
  for (const Object* o = &object; o; o = o->parent()) {
    auto* g = o->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->blocksRaycasts) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

bool CanvasGroupsAbove::Interactable(const Object& object) {
  const uint64_t now = object.world().hierarchyVersion();
  // known_ forces the first search, since the world's version could equal the initial 0.
  if (!known_ || version_ != now) {
    groups_.clear();
    for (const Object* o = &object; o; o = o->parent())
      if (auto* g = o->GetComponent<CanvasGroup>()) groups_.emplace_back(g);
    known_ = true;
    version_ = now;
  }
  // As GroupsInteractable reads them.
  for (auto& g : groups_) {
    // A stored group may be gone or switched off, so both are checked on each call.
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

// Corners run round the rect from its lowest x and y, which makes 0 and 2 opposite; the solid fill
// in Image relies on that.
void CanvasQuad(const Object& object, const Rect& r, Vec2 out[4]) {
  out[0] = ToCanvas(object, {r.x, r.y});
  out[1] = ToCanvas(object, {r.x + r.width, r.y});
  out[2] = ToCanvas(object, {r.x + r.width, r.y + r.height});
  out[3] = ToCanvas(object, {r.x, r.y + r.height});
}

}  // namespace kivo::ui
