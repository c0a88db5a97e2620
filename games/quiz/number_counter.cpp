/*
 * Counts a label towards a new number through a list of values worked out in advance. SetValue
 * builds the list with CounterSteps, starting from value_, the number last shown, and hands it to
 * the CountTo task; count_ holds that task so that a later SetValue or ShowNow can stop it first.
 */
#include "games/quiz/number_counter.h"

#include <cmath>

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(NumberCounter)

std::vector<int> CounterSteps(int from, int to, int countFps, float duration) {
  std::vector<int> steps;
  if (from == to) return steps;
  const double frames = static_cast<double>(countFps) * duration;
  if (!(frames >= 1)) {
    steps.push_back(to);
    return steps;
  }
  // From 0 to 100 at 30 steps a second for 1 second, raw is about 3.33 and step is 4, so the count
  // takes 25 steps, not 30.
  const double raw = (static_cast<double>(to) - from) / frames;
  // Rounded away from zero: a step is never 0, so the count reaches its end.
  const long long step = static_cast<long long>(to > from ? std::ceil(raw) : std::floor(raw));
  long long v = from;
  while (v != to) {
    v += step;
    // An overshoot is cut back to the target: 0 to 10 by 4 gives 4, 8, 10.
    if ((step > 0 && v > to) || (step < 0 && v < to)) v = to;
    steps.push_back(static_cast<int>(v));
  }
  return steps;
}

std::string NumberCounter::DidLoadLayout() {
  if (CountFPS < 0) return "CountFPS must not be negative";
  if (!(Duration >= 0)) return "Duration must not be negative";
  return {};
}

void NumberCounter::Show(int value) {
  value_ = value;
  if (!Text) return;
  std::string text = NumberFormat;
  const size_t at = text.find("{0}");
  if (at == std::string::npos)
    text = std::to_string(value);
  else
    text.replace(at, 3, std::to_string(value));
  Text->SetText(text);
}

void NumberCounter::ShowNow(int value) {
  if (count_) StopTask(count_);
  count_ = {};
  target_ = value;
  Show(value);
}

void NumberCounter::SetValue(int value) {
  if (count_) StopTask(count_);
  count_ = {};
  target_ = value;
  std::vector<int> steps = CounterSteps(value_, value, CountFPS, Duration);
  // A zero CountFPS yields at most one step and returns here, so CountTo never divides by it.
  if (steps.size() <= 1) {
    Show(value);
    return;
  }
  count_ = StartTask(CountTo(std::move(steps)));
}

Task<> NumberCounter::CountTo(std::vector<int> steps) {
  const double every = 1.0 / CountFPS;
  for (int v : steps) {
    co_await WaitSeconds{every};
    Show(v);
  }
  count_ = {};
}

}  // namespace kivo
