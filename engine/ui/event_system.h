#pragma once
// The event system: one per world. Each frame (FramePhase::Input) it turns touches into
// presses, clicks and drags on the topmost user-interface element under each pointer, moves
// focus between text fields and hands them keyboard text. It also answers "is this point
// over the user interface" for the runtime's input, and offers the calls the automation
// driver uses (Tap, TypeInto, IsVisible, ScreenRect).
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"
#include "engine/runtime/ref.h"
#include "engine/runtime/world.h"
#include "engine/ui/pointer_handler.h"

namespace kivo::ui {

class Graphic;
class Selectable;
class InputField;

class EventSystem : public Component {
  KIVO_COMPONENT(EventSystem)
 public:
  // Movement (canvas units) after which a press becomes a drag.
  float dragThreshold = 24;

  template <class V>
  void Fields(V& v) {
    v.Field("dragThreshold", dragThreshold);
  }
  void Awake() override;
  void OnDestroy() override;

  // The world's event system, or null before Install.
  static EventSystem* Of(World& world);

  // The topmost raycast target under a canvas point, or null.
  Graphic* Raycast(Vec2 canvasPoint);
  bool IsPointerOverUi(Vec2 canvasPoint) { return Raycast(canvasPoint) != nullptr; }

  Selectable* selected() const;
  // Moves focus (null: none); the old control gets OnDeselect, the new one OnSelect.
  void SetSelected(Selectable* selectable);
  // Focus to the next (or previous) text field in drawing order.
  void MoveFocus(bool backwards = false);
  // Whether the focused field used this frame's Back key (it then only lost focus).
  bool backConsumed() const { return backConsumed_; }

  // One frame of the world's input.
  void Process();
  // Pointer events in canvas units; touches and Tap both come through here.
  void PointerDown(int pointerId, Vec2 position);
  void PointerMove(int pointerId, Vec2 position);
  void PointerUp(int pointerId, Vec2 position, bool cancelled = false);
  // A mouse wheel turn over a point, in wheel steps (y > 0: away from the user).
  void Scroll(Vec2 position, Vec2 delta);

 private:
  struct Pointer {
    int id = 0;
    Ref<Component> press;
    Ref<Component> drag;
    Vec2 pressPosition;
    Vec2 last;
    bool dragging = false;
  };
  Pointer* Find(int id);
  PointerEventData EventFor(const Pointer& p, Vec2 position) const;

  std::vector<Pointer> pointers_;
  Ref<Component> selected_;
  bool backConsumed_ = false;
  std::vector<int> hooks_;
};

// Creates the world's event system (once) with its frame hooks, and installs the runtime's
// "is the pointer over the user interface" answer.
EventSystem& Install(World& world);

// Press and release at the centre of an object's rect, through the event system; false (and
// a log line) when the object is hidden or something else lies on top of it.
bool Tap(World& world, Object& object);
// Focus the field, replace its text, end the edit.
bool TypeInto(World& world, InputField& field, const std::string& text);
// Active in the hierarchy, inside its clip and its canvas, and not faded out.
bool IsVisible(Object& object);
// The object's rect in canvas units (after layout).
Rect ScreenRect(Object& object);
// A label's text, or a text field's text; nothing for other objects.
std::optional<std::string> TextOf(Object& object);
// Whether a focused field used this frame's Back key.
bool BackConsumedByField(World& world);

}  // namespace kivo::ui
