#pragma once
// Skips the introduction for a player who has already pressed its start control: the
// sign-in form shows straight away.
//
// Layout: {"type": "OnBoardingManager", "myUiManager": "@UiManager#UiManager"}
#include "engine/runtime/component.h"
#include "engine/runtime/ref.h"

namespace kivo {

class UiManager;

class OnBoardingManager : public Component {
  KIVO_COMPONENT(OnBoardingManager)
 public:
  Ref<UiManager> myUiManager;

  template <class V>
  void Fields(V& v) {
    v.Field("myUiManager", myUiManager);
  }
  void Start() override;

  // Stores "firstTimeUser" = 1: the introduction is not shown again.
  static void SetFirstTimeUser();
};

}  // namespace kivo
