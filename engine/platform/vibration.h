#pragma once
// The device's vibration: one pulse of MILLISECONDS at AMPLITUDE (1 to 255). Whether to vibrate
// at all (a player's switch) is the caller's choice.
//
//   Platform::vibration().Vibrate(100, 255);
namespace kivo {

class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual void Vibrate(int milliseconds = 400, int amplitude = 255) = 0;
};

// A desktop has no motor: the first pulse says so in the log, the rest are only counted.
class DesktopVibration : public Vibration {
 public:
  void Vibrate(int milliseconds = 400, int amplitude = 255) override;
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace kivo
