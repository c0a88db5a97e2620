#include "engine/ui/layout_pass.h"

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

// What a canvas's last pass read, so that a later check can tell whether it still stands
// without laying anything out: the shape of the tree (the world's hierarchy version), every
// rect's inputs and the place the pass gave it, and a digest of the settings of every
// component whose values feed sizes (texts, pictures, layout groups, fitters, elements).
// Rect inputs are fields that code writes directly, so they are compared, not reported.
// Anchors, pivot, anchored position, size delta, local position, scale, and rotation (x).
constexpr int kRectValues = 8;

struct LayoutRecord {
  struct RectInputs {
    RectTransform* rt;
    Vec2 values[kRectValues];
  };
  // The digest's function is picked once, when the pass records it, for the component's type.
  using DigestFn = size_t (*)(Component&);
  struct Digest {
    Component* component;
    DigestFn of;
    size_t digest;
  };
  uint64_t hierarchyVersion = 0;
  // Where the inputs of all rects and the moves of watched objects stood when this record's
  // rects were last found standing: while both stand, so do its rect inputs.
  struct Versions {
    uint64_t inputs = 0, moves = 0;
    static Versions Now() { return {RectInputsVersion(), Object::WatchedMoves()}; }
    bool operator==(const Versions&) const = default;
  };
  Versions stamp;
  std::vector<RectInputs> rects;
  std::vector<Digest> digests;
  std::vector<Ref<Component>> listeners;

  // The bounds of what the graphics of an object's subtree cover, in the object's own space,
  // for the subtrees the renderer may pass by when they lie outside the clip: those made of
  // rect objects whose drawables are graphics, masks and canvases. Empty: draws nothing.
  std::unordered_map<const Object*, Rect> bounds;

  static void Read(const RectTransform& rt, Vec2 out[kRectValues]) {
    out[0] = rt.anchorMin;
    out[1] = rt.anchorMax;
    out[2] = rt.pivot;
    out[3] = rt.anchoredPosition;
    out[4] = rt.sizeDelta;
    // A place set by hand is put back by a pass, as the pass would every frame.
    out[5] = rt.object().localPosition();
    // A scale or a turn (a tween) moves no rect, but the bounds around it.
    out[6] = rt.object().localScale();
    out[7] = {rt.object().localRotation(), 0};
  }
  static DigestFn DigestFor(Component& c);

  // What changed since the pass: nothing, only the places of some rects (their indices in
  // MOVED), or more.
  enum class Change { None, Moved, More };
  // TURNED gets the rects whose scale or rotation alone changed (their bounds go).
  Change Compare(World& world, std::vector<size_t>& moved, std::vector<size_t>& turned) const;
  // Forgets the bounds that hold a rect of this record's index I.
  void ForgetBoundsAround(size_t i);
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
size_t DigestAs(Component& c) {
  DigestVisitor v;
  v.Mix(std::hash<bool>()(c.enabled()));
  static_cast<T&>(c).Fields(v);
  return v.h;
}

// Other graphics size themselves from code: their answers are the digest.
size_t DigestOfAnswers(Component& c) {
  DigestVisitor v;
  v.Mix(std::hash<bool>()(c.enabled()));
  if (auto* g = CastComponent<Graphic>(&c))
    for (int axis = 0; axis < 2; ++axis) {
      float min = -1, preferred = -1;
      v.Mix(std::hash<bool>()(g->LayoutSizes(axis, min, preferred)));
      v.Mix(std::hash<float>()(min));
      v.Mix(std::hash<float>()(preferred));
    }
  return v.h;
}

template <class T>
bool Pick(Component& c, LayoutRecord::DigestFn& out) {
  if (!CastComponent<T>(&c)) return false;
  out = &DigestAs<T>;
  return true;
}

// The settings of layout groups, fitters and elements arrange rects whenever they are on.
bool Arranges(Component& c) {
  return CastComponent<LayoutGroup>(&c) || CastComponent<LayoutElement>(&c) ||
         CastComponent<ContentSizeFitter>(&c);
}

}  // namespace

LayoutRecord::DigestFn LayoutRecord::DigestFor(Component& c) {
  DigestFn fn = &DigestOfAnswers;
  if (Pick<Label>(c, fn) || Pick<Image>(c, fn) || Pick<HorizontalLayoutGroup>(c, fn) ||
      Pick<VerticalLayoutGroup>(c, fn) || Pick<GridLayoutGroup>(c, fn) ||
      Pick<LayoutElement>(c, fn) || Pick<ContentSizeFitter>(c, fn))
    return fn;
  return fn;
}

LayoutRecord::Change LayoutRecord::Compare(World& world, std::vector<size_t>& moved,
                                           std::vector<size_t>& turned) const {
  if (hierarchyVersion != world.hierarchyVersion()) return Change::More;
  Vec2 now[kRectValues];
  // The loop waits on memory, not on arithmetic: the rects and their objects further on are
  // asked for while this one is compared.
  constexpr size_t kAheadRect = 16, kAheadObject = 8;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (i + kAheadRect < rects.size()) __builtin_prefetch(rects[i + kAheadRect].rt);
    if (i + kAheadObject < rects.size()) __builtin_prefetch(&rects[i + kAheadObject].rt->object());
    const RectInputs& r = rects[i];
    Read(*r.rt, now);
    for (int v : {0, 1, 2, 4})
      if (now[v] != r.values[v]) return Change::More;
    if (now[3] != r.values[3] || now[5] != r.values[5])
      moved.push_back(i);
    else if (now[6] != r.values[6] || now[7] != r.values[7])
      turned.push_back(i);
  }
  for (const Digest& d : digests)
    if (d.of(*d.component) != d.digest) return Change::More;
  return moved.empty() ? Change::None : Change::Moved;
}

void LayoutRecord::ForgetBoundsAround(size_t i) {
  if (bounds.empty()) return;
  for (const Object* o = rects[i].rt->object().parent(); o; o = o->parent()) bounds.erase(o);
}

namespace {

// Grows with every pass (full or of moved rects): what it and its listeners wrote is not in a
// sweep taken before it.
thread_local uint64_t passes = 0;

// An axis-aligned box grown point by point.
struct Box {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void Add(Vec2 p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  void Add(const Rect& r) {
    Add(Vec2{r.x, r.y});
    Add(Vec2{r.x + r.width, r.y + r.height});
  }
};

// Records the bounds of O's subtree in O's space (into OUT) when the renderer may pass the
// subtree by: every object in it a rect object (whose place the record watches), and every
// drawable in it a graphic (which draws inside its rect or not at all), a mask or a canvas.
bool BoundsOf(const Object& o, LayoutRecord& record, Box& out) {
  auto* rt = o.GetComponent<RectTransform>();
  bool passable = rt != nullptr;
  for (auto& c : o.components()) {
    if (c->TypeName() == "Camera") passable = false;
    if (!CastComponent<Drawable>(c.get())) continue;
    if (CastComponent<Graphic>(c.get())) {
      if (rt) out.Add(rt->rect());
    } else if (!CastComponent<RectMask>(c.get()) && !CastComponent<Canvas>(c.get())) {
      passable = false;
    }
  }
  for (auto& child : o.children()) {
    if (!child->activeSelf()) continue;
    Box inner;
    if (!BoundsOf(*child, record, inner)) {
      passable = false;
      continue;
    }
    if (!inner.any) continue;
    Affine local = LocalAffine(child->localPosition(), child->localRotation(), child->localScale());
    for (Vec2 corner : {Vec2{inner.x0, inner.y0}, Vec2{inner.x1, inner.y0},
                        Vec2{inner.x1, inner.y1}, Vec2{inner.x0, inner.y1}})
      out.Add(local.Apply(corner));
  }
  if (passable)
    record.bounds[&o] =
        out.any ? Rect{out.x0, out.y0, out.x1 - out.x0, out.y1 - out.y0} : Rect{0, 0, -1, -1};
  return passable;
}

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
      if (Arranges(*c)) sizing.push_back(c.get());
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
    record.ForgetBoundsAround(i);
  }
  record.stamp = LayoutRecord::Versions::Now();
  ++passes;
  canvas.layoutFrame = canvas.world().time().frameCount;
  TellListeners(canvas);
  return true;
}

// Lays out what changed since the canvas's last pass: nothing, the moved rects, or all. NOW:
// the versions as of this moment.
void Refresh(Canvas& c, const LayoutRecord::Versions& now) {
  if (c.layoutDirty || !c.layoutRecord) {
    LayOutCanvas(c);
    return;
  }
  LayoutRecord& record = *c.layoutRecord;
  // The frame in which nothing moved: no rect needs reading, only the settings behind sizes.
  if (record.stamp == now && record.hierarchyVersion == c.world().hierarchyVersion()) {
    for (const LayoutRecord::Digest& d : record.digests)
      if (d.of(*d.component) != d.digest) {
        LayOutCanvas(c);
        return;
      }
    return;
  }
  std::vector<size_t> moved, turned;
  LayoutRecord::Change change = c.layoutRecord->Compare(c.world(), moved, turned);
  if (change != LayoutRecord::Change::More)
    for (size_t i : turned) {
      LayoutRecord::Read(*c.layoutRecord->rects[i].rt, c.layoutRecord->rects[i].values);
      c.layoutRecord->ForgetBoundsAround(i);
    }
  switch (change) {
    case LayoutRecord::Change::None:
      // Nothing was written since NOW was taken.
      record.stamp = now;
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
  // A graphic's settings (a text, a picture) move rects only through the sizes the pass asks
  // it for: the graphics of the objects asked are the ones recorded.
  std::vector<const Object*> asked;
  LogSizeQueries(&asked);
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
    r->object().WatchMoves();
  }
  LogSizeQueries(nullptr);
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  for (const Object* o : asked)
    for (auto& c : o->components())
      if (CastComponent<Graphic>(c.get())) pass.sizing.push_back(c.get());
  record->digests.reserve(pass.sizing.size());
  for (Component* c : pass.sizing) {
    LayoutRecord::DigestFn fn = LayoutRecord::DigestFor(*c);
    record->digests.push_back({c, fn, fn(*c)});
  }
  record->listeners = std::move(pass.listeners);
  Box unused;
  BoundsOf(o, *record, unused);
  record->stamp = LayoutRecord::Versions::Now();
  ++passes;
  canvas.layoutRecord = std::move(record);
  TellListeners(canvas);
}

bool HiddenByClip(const Object& object) {
  const Rect* clip = DrawClip();
  if (!clip) return false;
  Canvas* canvas = DrawingCanvas();
  const Affine* world = DrawingTransform(object);
  if (!canvas || !world || !canvas->layoutRecord) return false;
  const auto& bounds = canvas->layoutRecord->bounds;
  auto it = bounds.find(&object);
  if (it == bounds.end()) return false;
  const Rect& b = it->second;
  if (b.width < 0) return true;
  const Object& root = canvas->object();
  const Vec2 origin = CanvasSize() * 0.5f;
  Box box;
  for (Vec2 corner : {Vec2{b.x, b.y}, Vec2{b.x + b.width, b.y}, Vec2{b.x + b.width, b.y + b.height},
                      Vec2{b.x, b.y + b.height}})
    box.Add(root.WorldToLocal(world->Apply(corner)) + origin);
  // A unit of margin: what the clip only grazes is drawn, as each graphic would decide.
  Rect around{box.x0 - 1, box.y0 - 1, box.x1 - box.x0 + 2, box.y1 - box.y0 + 2};
  return !Overlaps(around, *clip);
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
  // One sweep serves every canvas until a pass or its listeners may have written something.
  uint64_t seen = passes;
  LayoutRecord::Versions now = LayoutRecord::Versions::Now();
  for (Canvas* c : RootCanvases(world)) {
    if (passes != seen) {
      seen = passes;
      now = LayoutRecord::Versions::Now();
    }
    Refresh(*c, now);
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
    Refresh(c, LayoutRecord::Versions::Now());
  c.layoutFrame = frame;
}

void EnsureLayout(const Object& object) {
  if (Canvas* c = RootCanvasOf(object)) EnsureLayout(*c);
}

void MarkLayoutDirty(const Object& object) {
  if (Canvas* c = RootCanvasOf(object)) c->layoutDirty = true;
}

}  // namespace kivo::ui
