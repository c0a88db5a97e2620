#pragma once
// An animated number label: setting a value counts the label from what it shows to the new
// value, CountFPS steps a second for Duration seconds, each step rounded away from zero so the
// count always ends; a count in progress is dropped for the newer value. A zero rate or length
// shows the value at once.
//
// Layout: {"type": "NumberCounter", "Text": "@.#Label", "Duration": 1.5}
//         NumberFormat: "{0}" is replaced by the number ("{0} pts").
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/ui/label.h"

namespace kivo {

// The values a count shows, one a step, from FROM to TO (TO last; empty when they are equal).
std::vector<int> CounterSteps(int from, int to, int countFps, float duration);

class NumberCounter : public Component {
  KIVO_COMPONENT(NumberCounter)
 public:
  Ref<ui::Label> Text;
  int CountFPS = 30;
  float Duration = 1;
  std::string NumberFormat = "{0}";

  template <class V>
  void Fields(V& v) {
    v.Field("Text", Text);
    v.Field("CountFPS", CountFPS);
    v.Field("Duration", Duration);
    v.Field("NumberFormat", NumberFormat);
  }
  std::string DidLoadLayout() override;

  void SetValue(int value);
  // Shows VALUE at once, with no count (a new quiz's zero).
  void ShowNow(int value);
  int value() const { return value_; }  // what the label shows now
  int target() const { return target_; }

 private:
  Task<> CountTo(std::vector<int> steps);
  void Show(int value);

  int value_ = 0;
  int target_ = 0;
  TaskHandle count_;
};

}  // namespace kivo
