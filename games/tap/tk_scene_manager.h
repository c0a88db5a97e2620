#pragma once
// The tap screens' loading bar and screen changes (`TKsceneManager`): when the `Tikko` screen
// opens, a loading screen made from its template fills its "LoadingBar" slider at half a unit a
// second up to maxValue and then goes; the controls open the lobby ("nn"), the machine (`Tikko`)
// or the main screen.
//
// Layout: {"type": "TKsceneManager", "LoadingCanvasTemplate": "@prefab:TikkoLoading",
//          "maxValue": 1}
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/ui/slider.h"

namespace kivo {

class TKsceneManager : public Component {
  KIVO_COMPONENT(TKsceneManager)
 public:
  PrefabRef LoadingCanvasTemplate;
  float maxValue = 1;
  Ref<ui::Slider> LoadingSlider;
  Ref<Object> LoadingCanvas;
  float progressValue = 0;
  bool isLoading = false;

  template <class V>
  void Fields(V& v) {
    v.Field("LoadingCanvasTemplate", LoadingCanvasTemplate);
    v.Field("maxValue", maxValue);
    v.Op("PlayTikko", &TKsceneManager::PlayTikko);
    v.Op("EnterTikko", &TKsceneManager::EnterTikko);
    v.Op("ExitTikko", &TKsceneManager::ExitTikko);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  void PlayTikko();
  void EnterTikko();
  void ExitTikko();
  void LoadingSplashScreen();
};

}  // namespace kivo
