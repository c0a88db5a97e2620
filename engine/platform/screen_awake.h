#pragma once
// Keeps the display on while a screen needs it (a timed question must not be interrupted by
// the screen going dark). Each holder takes a hold and gives it back; the display may sleep
// again once no hold is left.
//
//   ScreenAwakeHold hold;            // a member of the screen's controller
//   hold.Take();                     // the screen opens
//   ...                              // the hold is given back when it goes
#include <memory>

namespace kivo {

class ScreenAwake {
 public:
  virtual ~ScreenAwake() = default;
  void Take();
  void Release();
  bool kept() const { return holds_ > 0; }
  int holds() const { return holds_; }

 protected:
  // Switches the display's sleep off (true) or back on (false), when the holds change.
  virtual void Apply(bool keepAwake) = 0;

 private:
  int holds_ = 0;
};

// The desktop: SDL's screensaver switch (without a video subsystem, as headless, nothing to do).
class DesktopScreenAwake : public ScreenAwake {
 protected:
  void Apply(bool keepAwake) override;
};

// One hold on Platform::screenAwake(), given back when released or destroyed.
class ScreenAwakeHold {
 public:
  ScreenAwakeHold() = default;
  ~ScreenAwakeHold() { Release(); }
  ScreenAwakeHold(const ScreenAwakeHold&) = delete;
  ScreenAwakeHold& operator=(const ScreenAwakeHold&) = delete;
  void Take();
  void Release();
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace kivo
