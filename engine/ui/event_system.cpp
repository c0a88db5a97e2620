/*
 * Turns a world's touches, wheel turns and keys into calls on user-interface components. A touch
 * goes from Process to PointerDown, PointerMove or PointerUp, which share one record per pointer
 * id in pointers_; Raycast finds the graphic under a point and HandlerAbove climbs from it to the
 * component that takes the event. Focus lives in selected_ and changes through SetSelected. Awake
 * has to run first, since it registers the system for its world and adds the frame hook that calls
 * Process. Tap and TypeInto drive the same methods without real input.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <map>

#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(EventSystem)

namespace {

constexpr int kTapPointer = -100;

// Keyed by the world's address. The refs do not keep a system alive, so Of has to check an entry
// before handing it out.
std::map<const World*, Ref<EventSystem>>& Systems() {
  static std::map<const World*, Ref<EventSystem>> systems;
  return systems;
}

PointerHandler* HandlerOf(const Ref<Component>& c) {
  return c ? dynamic_cast<PointerHandler*>(c.Get()) : nullptr;
}

// Climbs from o through its parents and returns the first active, enabled handler that pred
// accepts, so a press on a label inside a button can reach the button. A null o gives null.
template <class Pred>
Component* HandlerAbove(Object* o, Pred pred) {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* h = CastComponent<PointerHandler>(c.get());
          h && c->IsActiveAndEnabled() && pred(*h))
        return c.get();
  return nullptr;
}

// Walks the tree parent first and overwrites hit on each match, so the last match, the one drawn
// on top, is what remains. blocks carries the groups' blocksRaycasts setting down from the
// parents.
void WalkHits(Object& o, Vec2 p, bool blocks, Graphic*& hit) {
  if (!o.activeInHierarchy()) return;
  if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled())
    blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  auto* rt = o.GetComponent<RectTransform>();
  // When blocks is false the walk still goes on to the children: a group further down with
  // ignoreParentGroups can turn presses back on for its own subtree.
  if (blocks && rt) {
    for (auto& c : o.components()) {
      auto* gr = CastComponent<Graphic>(c.get());
      if (gr && gr->enabled() && gr->raycastTarget && rt->ContainsCanvasPoint(p)) hit = gr;
    }
  }
  // A mask hides the presses of its children outside its rect as well as their drawing.
  if (auto* mask = o.GetComponent<RectMask>();
      mask && mask->enabled() && rt && !rt->ContainsCanvasPoint(p))
    return;
  for (auto& child : o.children()) WalkHits(*child, p, blocks, hit);
}

std::vector<Canvas*> CanvasesInDrawOrder(World& world) {
  auto canvases = RootCanvases(world);
  // The sort is stable, so canvases with equal sortingOrder stay in the order RootCanvases gave
  // them. Raycast and MoveFocus both depend on this one order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

}  // namespace

void EventSystem::Awake() {
  Systems()[&world()] = Ref<EventSystem>(this);
  // Install may call Awake by hand, so a second run must not add the hooks again, or Process would
  // run twice a frame.
  if (!hooks_.empty()) return;
  hooks_.push_back(world().AddFrameHook(FramePhase::Input, [this] { Process(); }));
  // A check after Update and LateUpdate, whatever was laid out earlier in the frame (a press
  // reads rects in the input phase): what draws is the frame's final state, and DidLayout
  // runs after every change even when nothing draws (headless runs).
  hooks_.push_back(world().AddFrameHook(FramePhase::Render, [this] { CheckLayout(world()); }));
  // The callback holds a ref instead of a bare this, so it answers false if the component is gone.
  Ref<EventSystem> self(this);
  world().input().isPointerOverUi = [self](Vec2 p) { return self && self->IsPointerOverUi(p); };
}

void EventSystem::OnDestroy() {
  for (int id : hooks_) world().RemoveFrameHook(id);
  hooks_.clear();
  world().input().isPointerOverUi = nullptr;
  auto& systems = Systems();
  // Another system may have registered for this world since; its entry must stay.
  if (auto it = systems.find(&world()); it != systems.end() && it->second == this)
    systems.erase(it);
}

EventSystem* EventSystem::Of(World& world) {
  auto& systems = Systems();
  auto it = systems.find(&world);
  if (it == systems.end()) return nullptr;
  if (!it->second) {
    systems.erase(it);
    return nullptr;
  }
  return it->second.Get();
}

// Layout comes first because the walk compares rects. Canvases are tried from the topmost down,
// and the first one with a hit ends the search.
Graphic* EventSystem::Raycast(Vec2 p) {
  EnsureLayout(world());
  auto canvases = CanvasesInDrawOrder(world());
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Graphic* hit = nullptr;
    WalkHits((*it)->object(), p, true, hit);
    if (hit) return hit;
  }
  return nullptr;
}

Selectable* EventSystem::selected() const {
  return selected_ ? dynamic_cast<Selectable*>(selected_.Get()) : nullptr;
}

void EventSystem::SetSelected(Selectable* s) {
  Selectable* old = selected();
  if (old == s) return;
  // The new selection is stored before OnDeselect runs, so a handler that asks for or changes the
  // focus sees the new state rather than the old control.
  selected_.Reset(s);
  if (old) old->OnDeselect();
  // A handler of the old control's end of edit may already have moved focus on.
  if (selected() != s) return;
  if (s) s->OnSelect();
}

void EventSystem::MoveFocus(bool backwards) {
  std::vector<InputField*> fields;
  for (Canvas* c : CanvasesInDrawOrder(world()))
    for (InputField* f : c->object().GetComponentsInChildren<InputField>())
      if (f->enabled() && f->IsInteractable()) fields.push_back(f);
  if (fields.empty()) return;
  // With no text field focused the search finds nothing, and focus goes to the first field, or to
  // the last when going backwards.
  auto it = std::find(fields.begin(), fields.end(), dynamic_cast<InputField*>(selected()));
  size_t n = fields.size();
  size_t next;
  if (it == fields.end())
    next = backwards ? n - 1 : 0;
  else
    next = (static_cast<size_t>(it - fields.begin()) + (backwards ? n - 1 : 1)) % n;
  SetSelected(fields[next]);
}

// The result points into pointers_ and is invalid once a record is added or erased. Handlers can
// cause both, so callers copy what they need before calling one.
EventSystem::Pointer* EventSystem::Find(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

PointerEventData EventSystem::EventFor(const Pointer& p, Vec2 position) const {
  PointerEventData e;
  e.pointerId = p.id;
  e.position = position;
  e.pressPosition = p.pressPosition;
  // Measured from the pointer's last position, so PointerMove must build its event before it
  // updates last.
  e.delta = position - p.last;
  return e;
}

void EventSystem::Process() {
  backConsumed_ = false;
  Input& in = world().input();
  auto touches = in.touches();  // handlers may feed new input
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began:
        PointerDown(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        PointerMove(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        // A press and release within one frame still counts as a tap.
        if (!Find(t.fingerId)) PointerDown(t.fingerId, t.position);
        // The move comes before the release, so a touch that ends far from its press can still
        // become a drag instead of a click.
        PointerMove(t.fingerId, t.position);
        PointerUp(t.fingerId, t.position);
        break;
      case TouchPhase::Cancelled:
        PointerUp(t.fingerId, t.position, true);
        break;
    }
  }
  if (Vec2 wheel = in.WheelDelta(); wheel.x != 0 || wheel.y != 0) Scroll(in.WheelPosition(), wheel);
  // Keys are handled after touches, so a field focused by a click in this frame already gets them.
  if (auto* field = dynamic_cast<InputField*>(selected())) {
    backConsumed_ = field->ProcessKeyboard(in);
    // ProcessKeyboard may have ended the edit or moved focus; Tab moves on only while this field
    // still has it.
    if (in.KeyDown(Key::Tab) && selected() == field) MoveFocus();
  }
}

void EventSystem::PointerDown(int id, Vec2 pos) {
  // Keeps ids unique: a press that arrives without the release of the one before replaces its
  // record.
  std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
  Pointer ptr;
  ptr.id = id;
  ptr.pressPosition = ptr.last = pos;
  Graphic* hit = Raycast(pos);
  Object* ho = hit ? &hit->object() : nullptr;
  // Press and drag targets are looked up separately, so a button inside a scrolling view can take
  // the press while the view stands ready for the drag.
  Component* press = HandlerAbove(ho, [](PointerHandler& h) { return h.HandlesPress(); });
  Component* drag = HandlerAbove(ho, [](PointerHandler& h) { return h.HandlesDrag(); });
  ptr.press.Reset(press);
  ptr.drag.Reset(drag);
  pointers_.push_back(ptr);

  // A press anywhere else takes focus away from a text field; a field takes focus on its
  // click, so a drag that starts on it (scrolling a form) does not focus it.
  if (selected() && static_cast<Component*>(selected()) != press) SetSelected(nullptr);

  if (auto* h = HandlerOf(ptr.press)) h->OnPointerDown(EventFor(ptr, pos));
}

void EventSystem::PointerMove(int id, Vec2 pos) {
  Pointer* ptr = Find(id);
  if (!ptr) return;
  PointerEventData e = EventFor(*ptr, pos);
  ptr->last = pos;
  if (!ptr->dragging) {
    // A distance equal to the threshold is still a press: at the default 24, moving 24 units does
    // nothing and 25 starts the drag.
    if (!ptr->drag || (pos - ptr->pressPosition).Length() <= dragThreshold) return;
    ptr->dragging = true;
    Ref<Component> press = ptr->press, drag = ptr->drag;
    // The drag takes the press away from the control underneath: no click follows.
    if (press && press.Get() != drag.Get()) {
      ptr->press.Reset(nullptr);
      if (auto* h = HandlerOf(press)) h->OnPointerUp(e);
    }
    // Earlier moves sent no drag event, so the first one covers the whole way from the press:
    // after moves to 10, 20 and 30 its delta is 30, not 10.
    e.delta = pos - e.pressPosition;
    if (auto* h = HandlerOf(drag)) {
      h->OnBeginDrag(e);
      // OnBeginDrag may destroy the component, so the ref is checked again before h is used.
      if (drag) h->OnDrag(e);
    }
    return;
  }
  Ref<Component> drag = ptr->drag;
  if (auto* h = HandlerOf(drag)) h->OnDrag(e);
}

void EventSystem::PointerUp(int id, Vec2 pos, bool cancelled) {
  Pointer* found = Find(id);
  if (!found) return;
  // The record is copied and erased before any handler runs, so a handler that feeds in new
  // pointer events cannot disturb this release.
  Pointer p = *found;
  std::erase_if(pointers_, [id](const Pointer& q) { return q.id == id; });
  PointerEventData e = EventFor(p, pos);
  if (auto* h = HandlerOf(p.press)) {
    h->OnPointerUp(e);
    // A click needs the release to land on the same handler as the press. The ref is tested again
    // because OnPointerUp may have destroyed the component, and the raycast sees any change that
    // call made.
    if (!cancelled && p.press) {
      Graphic* hit = Raycast(pos);
      Component* release = HandlerAbove(hit ? &hit->object() : nullptr,
                                        [](PointerHandler& x) { return x.HandlesPress(); });
      if (release == p.press.Get()) h->OnPointerClick(e);
    }
  }
  // Runs for cancelled pointers too, so a handler that got OnBeginDrag also gets its end.
  if (p.dragging)
    if (auto* h = HandlerOf(p.drag)) h->OnEndDrag(e);
}

void EventSystem::Scroll(Vec2 pos, Vec2 delta) {
  Graphic* hit = Raycast(pos);
  Component* target = HandlerAbove(hit ? &hit->object() : nullptr,
                                   [](PointerHandler& h) { return h.HandlesScroll(); });
  if (auto* h = dynamic_cast<PointerHandler*>(target)) {
    PointerEventData e;
    e.position = e.pressPosition = pos;
    e.scrollDelta = delta;
    h->OnScroll(e);
  }
}

// ---- Free functions ----

EventSystem& Install(World& world) {
  if (auto* es = EventSystem::Of(world)) return *es;
  Object* o = world.CreateObject("EventSystem");
  // Keeps the system, with its hooks, when another scene is loaded.
  world.DontDestroyOnLoad(o);
  auto* es = o->AddComponent<EventSystem>();
  if (!EventSystem::Of(world)) es->Awake();  // an inactive world root still gets its hooks
  return *es;
}

bool IsVisible(Object& object) {
  if (!object.activeInHierarchy()) return false;
  auto* rt = object.GetComponent<RectTransform>();
  // Without a RectTransform or a root canvas there is no clip or fade to test, so being active is
  // enough.
  if (!rt || !RootCanvasOf(object)) return true;
  EnsureLayout(object);
  if (GroupAlpha(object) <= 0) return false;
  bool anyGraphic = false, anyShown = false;
  for (auto& c : object.components())
    if (auto* g = CastComponent<Graphic>(c.get())) {
      // A switched-off graphic (a toggle's check mark) shows nothing.
      anyGraphic = true;
      anyShown = anyShown || (g->enabled() && g->DrawColor().a > 0);
    }
  // An object without graphics of its own, such as a plain container, passes on to the rect test.
  if (anyGraphic && !anyShown) return false;
  Rect r = rt->CanvasRect();
  Rect clip = ClipRectOf(object);
  // A rect without area is judged by its corner point instead of by overlap.
  if (r.width <= 0 || r.height <= 0) return clip.Contains({r.x, r.y});
  return Overlaps(r, clip);
}

Rect ScreenRect(Object& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) {
    EnsureLayout(object);
    return rt->CanvasRect();
  }
  Vec2 p = object.Position();
  // An object outside the user interface gives an empty rect at its position.
  return {p.x, p.y, 0, 0};
}

bool Tap(World& world, Object& object) {
  EventSystem& es = Install(world);
  if (!IsVisible(object)) {
    log::Warning("Tap: " + object.Path() + " is not visible");
    return false;
  }
  // Clipping first puts the press in the part that shows: a row spanning x 0 to 100, clipped at
  // 40, is pressed at x 20.
  Rect r = Intersect(ScreenRect(object), ClipRectOf(object));
  Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  Graphic* hit = es.Raycast(centre);
  if (!hit) {
    log::Warning("Tap: nothing takes presses at " + object.Path());
    return false;
  }
  Object& h = hit->object();
  // A hit on the object, on something inside it or on one of its parents is accepted, so tapping a
  // button's label works. Anything else counts as a cover.
  if (&h != &object && !h.IsChildOf(object) && !object.IsChildOf(h)) {
    log::Warning("Tap: " + object.Path() + " is covered by " + h.Path());
    return false;
  }
  es.PointerDown(kTapPointer, centre);
  es.PointerUp(kTapPointer, centre);
  return true;
}

bool TypeInto(World& world, InputField& field, const std::string& text) {
  EventSystem& es = Install(world);
  if (!field.IsActiveAndEnabled() || !field.IsInteractable()) {
    log::Warning("TypeInto: " + field.object().Path() + " does not take text");
    return false;
  }
  es.SetSelected(&field);
  field.SetText(text);
  // Setting the text may run handlers that move focus; the edit is ended here only if the field
  // still has it.
  if (es.selected() == &field) es.SetSelected(nullptr);
  return true;
}

std::optional<std::string> TextOf(Object& object) {
  // The text field is asked first, so it wins on an object that also has a label.
  if (auto* f = object.GetComponent<InputField>()) return f->text();
  if (auto* l = object.GetComponent<Label>()) return l->text;
  return std::nullopt;
}

bool BackConsumedByField(World& world) {
  auto* es = EventSystem::Of(world);
  return es && es->backConsumed();
}

}  // namespace kivo::ui
