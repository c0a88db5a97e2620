#include "engine/runtime/time.h"

#include <algorithm>
#include <chrono>

namespace kivo {

static int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SteadyClock::SteadyClock() : start_(NowNanos()) {}
double SteadyClock::Now() {
  return static_cast<double>(NowNanos() - start_) * 1e-9;
}

void Time::SetClock(std::shared_ptr<Clock> clock) {
  clock_ = std::move(clock);
  // Time runs from the moment the clock is installed.
  started_ = true;
  startReal_ = lastReal_ = clock_->Now();
}

double Time::RealtimeSinceStartup() const {
  return clock_->Now() - startReal_;
}

int Time::BeginFrame() {
  double now = clock_->Now();
  if (!started_) {
    started_ = true;
    startReal_ = now;
    lastReal_ = now;
  }
  double raw = now - lastReal_;
  lastReal_ = now;
  // Sums are kept in double so long runs and fixed steps do not drift.
  double dt = std::min<double>(raw, maximumDeltaTime);
  unscaledDeltaTime = static_cast<float>(dt);
  unscaledTime += dt;
  deltaTime = static_cast<float>(dt * timeScale);
  time += dt * timeScale;
  ++frameCount;
  // Fixed steps catch game time up in steps of fixedDeltaTime.
  int steps = 0;
  if (fixedDeltaTime > 0) {
    while (fixedTime + fixedDeltaTime <= time + 1e-9) {
      fixedTime += fixedDeltaTime;
      ++steps;
    }
  }
  return steps;
}

void Time::BeginFixedStep() {
  inFixedStep = true;
  savedDelta_ = deltaTime;
  deltaTime = fixedDeltaTime;
}

void Time::EndFixedStep() {
  inFixedStep = false;
  deltaTime = savedDelta_;
}

}  // namespace kivo
