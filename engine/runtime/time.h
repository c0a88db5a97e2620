#pragma once
// Frame time. Game time is frame time scaled by timeScale (0 stops it); real time is not.
// The clock is a source that tests replace with a virtual one.
#include <cstdint>
#include <memory>

namespace kivo {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since some fixed start.
  virtual double Now() = 0;
};

class SteadyClock : public Clock {
 public:
  SteadyClock();
  double Now() override;

 private:
  int64_t start_;
};

// Moves only when told to; tests and --fixed-dt use it.
class VirtualClock : public Clock {
 public:
  double Now() override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

class Time {
 public:
  float deltaTime = 0;          // scaled frame time (fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;  // real frame time, capped by maximumDeltaTime
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  double time = 0;          // game time since start
  double unscaledTime = 0;  // real time since start (frames' sum)
  double fixedTime = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;

  // Real time since start, read from the clock at this moment.
  double RealtimeSinceStartup() const;

  // Starts a frame: reads the clock, advances time and returns how many fixed steps are due.
  int BeginFrame();
  void BeginFixedStep();
  void EndFixedStep();

  void SetClock(std::shared_ptr<Clock> clock);
  Clock& clock() const { return *clock_; }

 private:
  std::shared_ptr<Clock> clock_ = std::make_shared<SteadyClock>();
  double startReal_ = 0;
  double lastReal_ = 0;
  bool started_ = false;
  float savedDelta_ = 0;
};

}  // namespace kivo
