#pragma once
// The small panel that asks before the app ends: "Quit" ends the run once the frame is over,
// "Stay" closes the panel.
//
// Layout: the "QuitPanel" template, {"type": "QuitConfirmation"} on its root, its buttons
// bound to "Quit" and "Stay".
#include <string_view>

#include "engine/runtime/component.h"

namespace kivo {

class QuitConfirmation : public Component {
  KIVO_COMPONENT(QuitConfirmation)
 public:
  static constexpr std::string_view kTemplate = "QuitPanel";

  template <class V>
  void Fields(V& v) {
    v.Op("Quit", &QuitConfirmation::Quit);
    v.Op("Stay", &QuitConfirmation::Stay);
  }

  void Quit();
  void Stay();

  // The player chose to quit; the app's loop ends on it.
  static bool QuitRequested() { return quitRequested_; }
  // Tests start every run without it.
  static void ResetForTests() { quitRequested_ = false; }

 private:
  static inline bool quitRequested_ = false;
};

}  // namespace kivo
