/*
 * Works out the time left from clock readings the caller passes in, so nothing is summed frame by
 * frame and a skipped frame loses no time. Tick does nothing while frozen, and ending a freeze
 * moves startTime instead of changing the length.
 */
#include "games/quiz/countdown.h"

#include <cmath>
#include <cstdio>

namespace kivo {

void Countdown::Start(double realNow) {
  initTimeRemaining = timeRemaining;
  startTime = realNow;
  remainingTime = timeRemaining;
  timerIsRunning = true;
}

void Countdown::ResetTimer(double realNow) {
  startTime = realNow;
  // Drops any boost: a question boosted from 50 to 60 s is followed by one of 50 s.
  timeRemaining = initTimeRemaining;
  remainingTime = timeRemaining;
  timerIsRunning = true;
}

bool Countdown::Tick(double realNow) {
  if (!timerIsRunning || isTimeFrozen) return false;
  remainingTime = static_cast<float>(timeRemaining - (realNow - startTime));
  if (remainingTime > 0) return false;
  remainingTime = 0;
  timerIsRunning = false;
  return true;
}

void Countdown::FreezeTime(double frameNow) {
  if (isTimeFrozen) return;
  pauseTime = frameNow;
  isTimeFrozen = true;
}

void Countdown::UnfreezeTime(double frameNow) {
  if (!isTimeFrozen) return;
  isTimeFrozen = false;
  // Frozen at 10 and released at 14, the start moves 4 s later, so the frozen span is not counted.
  startTime += frameNow - pauseTime;
}

std::string Countdown::DisplayTime(float seconds) {
  // The negated test turns NaN into 0 as well as negatives.
  if (!(seconds > 0)) seconds = 0;
  const int whole = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
  char text[16];
  std::snprintf(text, sizeof text, "%02d", whole);
  return text;
}

int TimeScore(float remainingTime, int scoreMultiplier) {
  if (!(remainingTime > 0)) return 0;
  // 12.9 s left with multiplier 2 gives 24.
  return scoreMultiplier * static_cast<int>(std::trunc(remainingTime));
}

}  // namespace kivo
