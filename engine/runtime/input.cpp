/*
 * Collects pointer, key, text and wheel events in pending lists and turns them into one frame's
 * state when BeginFrame runs. The queries read that applied state, so a new event shows up only
 * after the next BeginFrame and answers hold still in between. Touches live across frames, while
 * keys, text, wheel movement and the pressed and released flags last a single frame.
 */
#include "engine/runtime/input.h"

#include <algorithm>

namespace kivo {

void Input::PointerDown(int id, Vec2 p) {
  pending_.push_back({Event::Down, id, p});
}
void Input::PointerMove(int id, Vec2 p) {
  pending_.push_back({Event::Move, id, p});
}
void Input::PointerUp(int id, Vec2 p) {
  pending_.push_back({Event::Up, id, p});
}
void Input::PointerCancel(int id) {
  pending_.push_back({Event::Cancel, id, {}});
}
void Input::KeyPressed(Key key) {
  pendingKeys_.push_back(key);
}
void Input::TextEntered(const std::string& utf8) {
  pendingText_ += utf8;
}
void Input::Wheel(Vec2 position, Vec2 delta) {
  pendingWheel_ += delta;
  pendingWheelPosition_ = position;
}

bool Input::KeyDown(Key key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the rest are stationary until moved.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
  });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  primaryDown_ = primaryUp_ = false;
  auto find = [&](int id) -> Touch* {
    for (auto& t : touches_)
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  for (const auto& e : pending_) {
    Touch* t = find(e.fingerId);
    switch (e.kind) {
      case Event::Down:
        if (!t) {
          touches_.push_back({e.fingerId, TouchPhase::Began, e.position, {}});
        } else {
          // A second Down for a finger still in the list restarts its touch, so a finger id is not
          // listed twice.
          t->phase = TouchPhase::Began;
          t->position = e.position;
        }
        break;
      case Event::Move:
        if (t) {
          // Sums several moves in one frame: from x = 10 through 12 to 15 gives a delta of 5.
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          // A finger that lands and moves in one frame stays Began, so its start is not hidden.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case Event::Up:
        if (t) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          t->phase = TouchPhase::Ended;
        }
        break;
      case Event::Cancel:
        if (t) t->phase = TouchPhase::Cancelled;
        break;
    }
    if (e.fingerId == 0) {
      if (e.kind == Event::Down) primaryDown_ = true;
      if (e.kind == Event::Up || e.kind == Event::Cancel) primaryUp_ = true;
      // Cancel is queued with a zero position, so the last real one is kept.
      if (e.kind != Event::Cancel) primaryPosition_ = e.position;
    }
  }
  pending_.clear();
  primaryHeld_ = find(0) != nullptr && find(0)->phase != TouchPhase::Ended &&
                 find(0)->phase != TouchPhase::Cancelled;
  keys_ = std::move(pendingKeys_);
  // A moved-from container has unspecified contents, so it is cleared before reuse.
  pendingKeys_.clear();
  text_ = std::move(pendingText_);
  pendingText_.clear();
  wheel_ = pendingWheel_;
  wheelPosition_ = pendingWheelPosition_;
  pendingWheel_ = {};
}

}  // namespace kivo
