#pragma once
// Pause and resume of a run: a pause stops game time at once; a resume counts 3, 2, 1 in real
// seconds before game time runs again. A pause during that countdown stops the countdown, so
// its end cannot undo the pause.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::ui {
class Label;
}

namespace kivo::zumbo {

class TimeManagerZumbo : public Component {
  KIVO_COMPONENT(TimeManagerZumbo)
 public:
  Ref<ui::Label> countdownText;
  Ref<Object> textObject;
  bool paused = false;

  template <class V>
  void Fields(V& v) {
    v.Field("countdownText", countdownText);
    v.Field("textObject", textObject);
    v.Op("PauseTime", &TimeManagerZumbo::PauseTime);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void OnDestroy() override;
  void PauseTime(bool state);

 private:
  Task<> Countdown();
  TaskHandle countdown_;
};

}  // namespace kivo::zumbo
