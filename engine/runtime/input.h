#pragma once
// Touches, the primary pointer and the back key for one frame. Mouse and touch both arrive
// as touches; the platform layer (or a test) feeds events, the world applies them at the
// start of each frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/math.h"

namespace kivo {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       // canvas units, origin bottom-left
  Vec2 deltaPosition;  // since the previous frame
};

enum class Key { Back, Enter, Tab, Backspace, Left, Right, Up, Down, Delete, Home, End };

class Input {
 public:
  // Events, applied at the next BeginFrame.
  void PointerDown(int fingerId, Vec2 position);
  void PointerMove(int fingerId, Vec2 position);
  void PointerUp(int fingerId, Vec2 position);
  void PointerCancel(int fingerId);
  void KeyPressed(Key key);
  void TextEntered(const std::string& utf8);
  // A mouse wheel turn at a point; delta in wheel steps (y > 0 scrolls content down).
  void Wheel(Vec2 position, Vec2 delta);

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
  const std::vector<Touch>& touches() const { return touches_; }

  // The primary pointer (finger 0 or the mouse).
  bool PointerPressedThisFrame() const { return primaryDown_; }
  bool PointerHeld() const { return primaryHeld_; }
  bool PointerReleasedThisFrame() const { return primaryUp_; }
  Vec2 PointerPosition() const { return primaryPosition_; }

  bool KeyDown(Key key) const;
  bool BackPressed() const { return KeyDown(Key::Back); }
  const std::string& TextThisFrame() const { return text_; }
  Vec2 WheelDelta() const { return wheel_; }
  Vec2 WheelPosition() const { return wheelPosition_; }

  // Whether a point is over a user-interface element; the UI toolkit installs this.
  std::function<bool(Vec2)> isPointerOverUi;
  bool IsPointerOverUi(Vec2 p) const { return isPointerOverUi && isPointerOverUi(p); }

  void BeginFrame();

 private:
  struct Event {
    enum Kind { Down, Move, Up, Cancel } kind;
    int fingerId;
    Vec2 position;
  };
  std::vector<Event> pending_;
  std::vector<Key> pendingKeys_;
  std::string pendingText_;
  std::vector<Touch> touches_;
  std::vector<Key> keys_;
  std::string text_;
  Vec2 pendingWheel_, wheel_, pendingWheelPosition_, wheelPosition_;
  bool primaryDown_ = false;
  bool primaryHeld_ = false;
  bool primaryUp_ = false;
  Vec2 primaryPosition_;
};

}  // namespace kivo
