#include "engine/ui/layout_pass.h"

#include <functional>
#include <string>
#include <type_traits>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

// What a canvas's last pass read, so that a later check can tell whether it still stands
// without laying anything out: the shape of the tree (the world's hierarchy version), every
// rect's inputs and the place the pass gave it, and a digest of the settings of every
// component whose values feed sizes (texts, pictures, layout groups, fitters, elements).
// Rect inputs are fields that code writes directly, so they are compared, not reported.
struct LayoutRecord {
  struct RectInputs {
    RectTransform* rt;
    Vec2 values[6];
  };
  struct Digest {
    Component* component;
    size_t digest;
  };
  uint64_t hierarchyVersion = 0;
  std::vector<RectInputs> rects;
  std::vector<Digest> digests;
  std::vector<Ref<Component>> listeners;

  static void Read(const RectTransform& rt, Vec2 out[6]) {
    out[0] = rt.anchorMin;
    out[1] = rt.anchorMax;
    out[2] = rt.pivot;
    out[3] = rt.anchoredPosition;
    out[4] = rt.sizeDelta;
    // A place set by hand is put back by a pass, as the pass would every frame.
    out[5] = rt.object().localPosition();
  }
  static size_t DigestOf(Component& c);
  // What changed since the pass: nothing, only the places of some rects (their indices in
  // MOVED), or more.
  enum class Change { None, Moved, More };
  Change Compare(World& world, std::vector<size_t>& moved) const;
};

namespace {

// Hashes the plain values among a component's fields (numbers, flags, enums, texts, points,
// nested field lists, a picture's identity); other fields cannot change a size.
struct DigestVisitor {
  size_t h = 0x9e3779b97f4a7c15ull;
  void Mix(size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
  template <class T>
  void Field(std::string_view, T& value) {
    if constexpr (std::is_enum_v<T>) {
      Mix(std::hash<long long>()(static_cast<long long>(value)));
    } else if constexpr (std::is_arithmetic_v<T>) {
      Mix(std::hash<T>()(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
      Mix(std::hash<std::string>()(value));
    } else if constexpr (std::is_same_v<T, Vec2>) {
      Mix(std::hash<float>()(value.x));
      Mix(std::hash<float>()(value.y));
    } else if constexpr (std::is_same_v<T, SpriteRef>) {
      Mix(std::hash<const void*>()(value.sprite.get()));
    } else if constexpr (std::is_same_v<T, RectOffset>) {
      value.Fields(*this);
    }
  }
  template <class M>
  void Op(std::string_view, M) {}
};

template <class T>
bool DigestAs(Component& c, size_t& out) {
  auto* t = CastComponent<T>(&c);
  if (!t) return false;
  DigestVisitor v;
  v.Mix(std::hash<bool>()(c.enabled()));
  t->Fields(v);
  out = v.h;
  return true;
}

// Whether a component's settings can change a size the pass computes.
bool FeedsSizes(Component& c) {
  return CastComponent<Graphic>(&c) || CastComponent<LayoutGroup>(&c) ||
         CastComponent<LayoutElement>(&c) || CastComponent<ContentSizeFitter>(&c);
}

}  // namespace

size_t LayoutRecord::DigestOf(Component& c) {
  size_t d = 0;
  if (DigestAs<Label>(c, d) || DigestAs<Image>(c, d) || DigestAs<HorizontalLayoutGroup>(c, d) ||
      DigestAs<VerticalLayoutGroup>(c, d) || DigestAs<GridLayoutGroup>(c, d) ||
      DigestAs<LayoutElement>(c, d) || DigestAs<ContentSizeFitter>(c, d))
    return d;
  // Other graphics size themselves from code: their answers are the digest.
  DigestVisitor v;
  if (auto* g = CastComponent<Graphic>(&c))
    for (int axis = 0; axis < 2; ++axis) {
      float min = -1, preferred = -1;
      v.Mix(std::hash<bool>()(g->LayoutSizes(axis, min, preferred)));
      v.Mix(std::hash<float>()(min));
      v.Mix(std::hash<float>()(preferred));
    }
  return v.h;
}

LayoutRecord::Change LayoutRecord::Compare(World& world, std::vector<size_t>& moved) const {
  if (hierarchyVersion != world.hierarchyVersion()) return Change::More;
  Vec2 now[6];
  for (size_t i = 0; i < rects.size(); ++i) {
    const RectInputs& r = rects[i];
    Read(*r.rt, now);
    for (int v : {0, 1, 2, 4})
      if (now[v] != r.values[v]) return Change::More;
    if (now[3] != r.values[3] || now[5] != r.values[5]) moved.push_back(i);
  }
  for (const Digest& d : digests)
    if (DigestOf(*d.component) != d.digest) return Change::More;
  return moved.empty() ? Change::None : Change::Moved;
}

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
  std::vector<RectTransform*> rects;
  std::vector<Component*> sizing;

  void Collect(Object& o) {
    for (auto& c : o.components()) {
      if (c->enabled() && CastComponent<LayoutListener>(c.get())) listeners.emplace_back(c.get());
      if (FeedsSizes(*c)) sizing.push_back(c.get());
    }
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

    rects.push_back(rt);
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

constexpr int kMaxWalks = 4;

namespace {

void TellListeners(Canvas& canvas) {
  // A copy: a listener may change the tree, and the next pass replaces the record.
  std::shared_ptr<LayoutRecord> record = canvas.layoutRecord;
  for (auto& l : record->listeners)
    if (l && l.Get()->enabled()) dynamic_cast<LayoutListener*>(l.Get())->DidLayout();
  canvas.didLayout.Invoke();
}

// Rects that only moved (a scrolled content, a place changed by code) keep their sizes, and
// their children keep theirs, since a rect is laid out in its parent's size, wherever it sits:
// only the moved rects are placed again. A move under a layout group, which places its
// children itself, or under a plain object, takes a full pass. False when one is needed.
bool PlaceMoved(Canvas& canvas, const std::vector<size_t>& moved) {
  LayoutRecord& record = *canvas.layoutRecord;
  RectTransform* own = &RectOf(canvas.object());
  for (size_t i : moved) {
    RectTransform* rt = record.rects[i].rt;
    Object* parent = rt->object().parent();
    if (rt == own || !parent || GroupOf(*parent)) return false;
    if (!parent->GetComponent<RectTransform>()) return false;
  }
  for (size_t i : moved) {
    RectTransform* rt = record.rects[i].rt;
    rt->Apply(RectOf(*rt->object().parent()).rect());
    LayoutRecord::Read(*rt, record.rects[i].values);
  }
  canvas.layoutFrame = canvas.world().time().frameCount;
  TellListeners(canvas);
  return true;
}

// Lays out what changed since the canvas's last pass: nothing, the moved rects, or all.
void Refresh(Canvas& c) {
  if (c.layoutDirty || !c.layoutRecord) {
    LayOutCanvas(c);
    return;
  }
  std::vector<size_t> moved;
  switch (c.layoutRecord->Compare(c.world(), moved)) {
    case LayoutRecord::Change::None:
      return;
    case LayoutRecord::Change::Moved:
      if (!PlaceMoved(c, moved)) LayOutCanvas(c);
      return;
    case LayoutRecord::Change::More:
      LayOutCanvas(c);
      return;
  }
}

}  // namespace

void LayOutCanvas(Canvas& canvas) {
  Object& o = canvas.object();
  auto& rt = RectOf(o);
  // A root canvas always covers the reference canvas; its object sits at the centre.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = {};
  rt.sizeDelta = CanvasSize();
  Vec2 keep = o.localPosition();
  rt.Apply({0, 0, 0, 0});
  o.SetLocalPosition(o.parent() ? keep : CanvasSize() * 0.5f);

  canvas.layoutFrame = canvas.world().time().frameCount;
  canvas.layoutDirty = false;
  // A fitter asks for sizes before the groups below it have given their children widths (a
  // wrapped text's height follows its width), so one walk reads the widths of the one before:
  // walk again until no rect moves, as a pass every frame would converge on.
  Pass pass;
  std::vector<Rect> before;
  for (int walk = 0; walk < kMaxWalks; ++walk) {
    pass = Pass();
    pass.Collect(o);
    Rect own = rt.rect();
    for (auto& child : o.children()) pass.Walk(*child, own);
    std::vector<Rect> after;
    after.reserve(pass.rects.size());
    for (RectTransform* r : pass.rects) after.push_back(r->rect());
    bool same = after.size() == before.size();
    for (size_t i = 0; same && i < after.size(); ++i)
      same = after[i].x == before[i].x && after[i].y == before[i].y &&
             after[i].width == before[i].width && after[i].height == before[i].height;
    if (same) break;
    before = std::move(after);
  }
  // Recorded before the listeners run: what they change is seen by the next check.
  auto record = std::make_shared<LayoutRecord>();
  record->hierarchyVersion = canvas.world().hierarchyVersion();
  record->rects.reserve(pass.rects.size() + 1);
  pass.rects.push_back(&rt);
  for (RectTransform* r : pass.rects) {
    record->rects.push_back({r, {}});
    LayoutRecord::Read(*r, record->rects.back().values);
  }
  record->digests.reserve(pass.sizing.size());
  for (Component* c : pass.sizing) record->digests.push_back({c, LayoutRecord::DigestOf(*c)});
  record->listeners = std::move(pass.listeners);
  canvas.layoutRecord = std::move(record);
  TellListeners(canvas);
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

void CheckLayout(World& world) {
  for (Canvas* c : RootCanvases(world)) {
    Refresh(*c);
    c->layoutFrame = world.time().frameCount;
  }
}

void EnsureLayout(World& world) {
  for (Canvas* c : RootCanvases(world)) EnsureLayout(*c);
}

void EnsureLayout(Canvas& c) {
  const int64_t frame = c.world().time().frameCount;
  // Inside a frame a checked canvas is compared again only for what is cheap to see (a mark,
  // a change of the tree's shape); the frame's own check after LateUpdate sees the rest.
  bool checked = c.layoutFrame == frame && c.layoutRecord &&
                 c.layoutRecord->hierarchyVersion == c.world().hierarchyVersion();
  // A root canvas whose size changed (a taller window) is laid out again.
  bool resized = c.IsRoot() && RectOf(c.object()).sizeDelta.y != CanvasSize().y;
  if (c.layoutDirty || resized)
    LayOutCanvas(c);
  else if (!checked)
    Refresh(c);
  c.layoutFrame = frame;
}

void EnsureLayout(const Object& object) {
  if (Canvas* c = RootCanvasOf(object)) EnsureLayout(*c);
}

void MarkLayoutDirty(const Object& object) {
  if (Canvas* c = RootCanvasOf(object)) c->layoutDirty = true;
}

}  // namespace kivo::ui
