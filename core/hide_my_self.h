#pragma once
// An object that hides itself 6 s after it is shown (toasts, short notices).
//
// Layout: {"type": "HideMySelf"}
#include "engine/runtime/component.h"

namespace kivo {

class HideMySelf : public Component {
  KIVO_COMPONENT(HideMySelf)
 public:
  static constexpr double kSeconds = 6;

  template <class V>
  void Fields(V&) {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  Task<> HideLater();
};

}  // namespace kivo
