#pragma once
// The device's vibration. A desktop has no motor: it counts the requests.
namespace kivo {

class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual void Vibrate() = 0;
};

class DesktopVibration : public Vibration {
 public:
  void Vibrate() override { ++count_; }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace kivo
