#pragma once
// What the event system tells the widgets under a pointer. A press goes to the nearest
// object at or above the hit that takes presses; a drag to the nearest that takes drags.
#include "engine/runtime/math.h"

namespace kivo::ui {

struct PointerEventData {
  int pointerId = 0;
  Vec2 position;       // canvas units
  Vec2 pressPosition;  // where the pointer went down
  Vec2 delta;          // since the previous event
  Vec2 scrollDelta;    // wheel: units to scroll
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  virtual bool HandlesScroll() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  // Also sent when a drag takes the press away (no click follows).
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
  virtual void OnScroll(const PointerEventData&) {}
};

}  // namespace kivo::ui
