#pragma once
// A question's countdown (`TimeManager`'s rules). It runs on the real-time clock, which goes on
// while the app is in the background, so leaving the app does not pause a prize question; a
// freeze is measured on the frame clock. Under --fixed-dt both clocks advance by the fixed step,
// so a scripted quiz scores the same every run.
//
//   Countdown c;                 // 50 s unless the layout sets timeRemaining
//   c.Start(realNow);
//   if (c.Tick(realNow)) { ... time is up: judge the question as lost }
//   label = Countdown::DisplayTime(c.remainingTime);
#include <string>

namespace kivo {

class Countdown {
 public:
  float timeRemaining = 50;
  float initTimeRemaining = 50;
  double startTime = 0;
  float remainingTime = 50;
  bool timerIsRunning = false;
  bool isTimeFrozen = false;
  double pauseTime = 0;

  // The quiz screen starts: the laid-out length becomes every question's length.
  void Start(double realNow);
  // A new question: from the initial length again, running.
  void ResetTimer(double realNow);
  // One frame. True exactly once, on the frame the countdown reaches zero (it stops then).
  bool Tick(double realNow);
  void Stop() { timerIsRunning = false; }
  void FreezeTime(double frameNow);
  void UnfreezeTime(double frameNow);
  // Adds seconds to this question only.
  void BoostTime(float seconds) { timeRemaining += seconds; }

  // Whole seconds of the remainder modulo 60, at least two digits ("07"); a boost past a
  // minute shows 65 s as "05", as the product does.
  static std::string DisplayTime(float seconds);
};

// Points for a right answer: the whole seconds left, times the multiplier (1, or 2 with Double
// Score). Nothing for a countdown that is already at or below zero.
int TimeScore(float remainingTime, int scoreMultiplier);

}  // namespace kivo
