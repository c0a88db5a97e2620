#include "engine/ui/layout_pass.h"

#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

namespace {

LayoutGroup* GroupOf(const Object& o) {
  for (auto& c : o.components())
    if (auto* g = CastComponent<LayoutGroup>(c.get()); g && g->enabled()) return g;
  return nullptr;
}

void Fit(RectTransform& rt, ContentSizeFitter::FitMode mode, int axis) {
  if (mode == ContentSizeFitter::FitMode::Unconstrained) return;
  float min, pref, flex;
  GetLayoutSizes(rt.object(), axis, min, pref, flex);
  rt.SetSizeWithCurrentAnchors(axis, mode == ContentSizeFitter::FitMode::MinSize ? min : pref);
}

struct Pass {
  std::vector<Ref<Component>> listeners;

  void Collect(Object& o) {
    for (auto& c : o.components())
      if (c->enabled() && CastComponent<LayoutListener>(c.get())) listeners.emplace_back(c.get());
  }

  void Walk(Object& o, const Rect& parentRect) {
    if (!o.activeInHierarchy()) return;
    Collect(o);
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) {
      // A plain object inside a UI tree: its children see the parent's rect from its place.
      Vec2 p = o.localPosition();
      Rect shifted{parentRect.x - p.x, parentRect.y - p.y, parentRect.width, parentRect.height};
      for (auto& child : o.children()) Walk(*child, shifted);
      return;
    }
    auto* fitter = o.GetComponent<ContentSizeFitter>();
    if (fitter && !fitter->enabled()) fitter = nullptr;
    LayoutGroup* group = GroupOf(o);

    rt->Apply(parentRect);  // records the parent size the fitter works against
    if (fitter) {
      Fit(*rt, fitter->horizontalFit, 0);
      rt->Apply(parentRect);
    }
    if (group) group->Arrange(0);
    if (fitter && fitter->verticalFit != ContentSizeFitter::FitMode::Unconstrained) {
      Fit(*rt, fitter->verticalFit, 1);
      rt->Apply(parentRect);
    }
    if (group) group->Arrange(1);
    Rect own = rt->rect();
    for (auto& child : o.children()) Walk(*child, own);
  }
};

}  // namespace

void LayOutCanvas(Canvas& canvas) {
  Object& o = canvas.object();
  auto& rt = RectOf(o);
  // A root canvas always covers the reference canvas; its object sits at the centre.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = {};
  rt.sizeDelta = kReferenceSize;
  Vec2 keep = o.localPosition();
  rt.Apply({0, 0, 0, 0});
  o.SetLocalPosition(o.parent() ? keep : kReferenceSize * 0.5f);

  canvas.layoutFrame = canvas.world().time().frameCount;
  canvas.layoutDirty = false;
  Pass pass;
  pass.Collect(o);
  Rect own = rt.rect();
  for (auto& child : o.children()) pass.Walk(*child, own);
  for (auto& l : pass.listeners)
    if (l) dynamic_cast<LayoutListener*>(l.Get())->DidLayout();
  canvas.didLayout.Invoke();
}

std::vector<Canvas*> RootCanvases(World& world) {
  std::vector<Canvas*> out;
  auto walk = [&](auto& self, Object& o) -> void {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.GetComponent<Canvas>(); c && c->enabled()) {
      out.push_back(c);
      return;
    }
    for (auto& child : o.children()) self(self, *child);
  };
  for (Object* root : world.AllRoots()) walk(walk, *root);
  return out;
}

void UpdateLayout(World& world) {
  for (Canvas* c : RootCanvases(world)) LayOutCanvas(*c);
}

void UpdateLayout(Object& object) {
  if (Canvas* c = RootCanvasOf(object)) LayOutCanvas(*c);
}

void EnsureLayout(World& world) {
  int64_t frame = world.time().frameCount;
  for (Canvas* c : RootCanvases(world))
    if (c->layoutDirty || c->layoutFrame != frame) LayOutCanvas(*c);
}

void EnsureLayout(const Object& object) {
  Canvas* c = RootCanvasOf(object);
  if (c && (c->layoutDirty || c->layoutFrame != c->world().time().frameCount)) LayOutCanvas(*c);
}

void MarkLayoutDirty(const Object& object) {
  if (Canvas* c = RootCanvasOf(object)) c->layoutDirty = true;
}

}  // namespace kivo::ui
