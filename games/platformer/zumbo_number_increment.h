#pragma once
// A results counter: it counts from 0 up to a stored value in one second, or jumps to it
// when the player skips.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::ui {
class Label;
}

namespace kivo::zumbo {

class zumboNumberIncrement : public Component {
  KIVO_COMPONENT(zumboNumberIncrement)
 public:
  int scores = 0;
  int targetScore = 0;
  float timer = 0;
  Ref<ui::Label> scoreText;
  bool start = true;
  bool startCountbool = false;
  std::string anotherText;
  std::string prefsKey;
  bool isString = false;

  template <class V>
  void Fields(V& v) {
    v.Field("scoreText", scoreText);
    v.Field("anotherText", anotherText);
    v.Field("prefsKey", prefsKey);
    v.Field("isString", isString);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void Update() override;
  void startCount();
  void SkipAnimation();
  void setValues(int target, std::string text);
  // Counting has ended (or was skipped).
  bool done() const { return !start; }
};

}  // namespace kivo::zumbo
