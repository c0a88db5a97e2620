#pragma once
// Opens screens: the main and sign-in screens, the guest entry, the quiz, and any screen by
// name, with the profile kept from guests.
//
// Layout: {"type": "mySceneManager", "_sondage": false}, operations bound to buttons:
// "LoadMain", "LoadAuth", "LoadMainAsGuest", "LoadMainPlayToEarn", "SetSondageState",
// "Scene" (with the screen's name), "ReloadCurrentScene", "GoBrainko".
#include <string>
#include <string_view>

#include "core/scene_names.h"
#include "engine/runtime/component.h"

namespace kivo {

class MainUiManager;

class mySceneManager : public Component {
  KIVO_COMPONENT(mySceneManager)
 public:
  // The main screen's manager, taken when needed.
  MainUiManager* myUiManager = nullptr;
  // The quiz to open is the partner quiz.
  bool _sondage = false;

  template <class V>
  void Fields(V& v) {
    v.Field("_sondage", _sondage);
    v.Op("LoadMain", &mySceneManager::LoadMain);
    v.Op("LoadAuth", &mySceneManager::LoadAuth);
    v.Op("LoadMainAsGuest", &mySceneManager::LoadMainAsGuest);
    v.Op("LoadMainPlayToEarn", &mySceneManager::LoadMainPlayToEarn);
    v.Op("SetSondageState", &mySceneManager::SetSondageState);
    v.Op("Scene", &mySceneManager::Scene);
    v.Op("ReloadCurrentScene", &mySceneManager::ReloadCurrentScene);
    v.Op("GoBrainko", &mySceneManager::GoBrainko);
  }

  void LoadMain();
  void LoadAuth();
  // Wipes the store except "firstTimeUser" and opens the main screen.
  void LoadMainAsGuest();
  // The guest entry itself, once the unsent items had their chance.
  void EnterAsGuest();
  void LoadMainPlayToEarn();
  void SetSondageState(bool state) { _sondage = state; }
  // Opens a screen by name: a guest asking for the profile gets the guest panel instead, and
  // the screen that is showing is not opened again.
  void Scene(std::string name);
  void ReloadCurrentScene();
  void GoBrainko();
};

}  // namespace kivo
