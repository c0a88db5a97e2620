/*
 * Turns button operations into scene loads on the world, checking first where a plain load would
 * not do. The guest entry is the longest path: LoadMainAsGuest asks for a flush of unsent results,
 * and its callback runs EnterAsGuest, which wipes the store and opens the main screen.
 * Play-to-earn and the guest panel load no scene; they need a live MainUiManager.
 */
#include "core/my_scene_manager.h"

#include "core/internet_connection_manager.h"
#include "core/main_ui_manager.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(mySceneManager)

void mySceneManager::LoadMain() {
  world().LoadScene(std::string(scenes::kMain));
}

void mySceneManager::LoadAuth() {
  world().LoadScene(std::string(scenes::kAuth));
}

void mySceneManager::LoadMainAsGuest() {
  LocalStore* store = LocalStore::Current();
  if (!store) {
    log::Error("No local store: the guest entry needs one.");
    return;
  }
  // A signed-in player reaches the guest entry when the no-connection panel showed at start:
  // their unsent results get one bounded chance to leave first.
  Ref<mySceneManager> self(this);
  // The callback can run after this component is gone, so it goes through the Ref and does nothing
  // then.
  InternetConnectionManager::FlushThen([self] {
    if (mySceneManager* manager = self.Get()) manager->EnterAsGuest();
  });
}

void mySceneManager::EnterAsGuest() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  // Read before DeleteAll, which would otherwise take this value with everything else, and written
  // back below.
  int firstTimeUser = store->GetInt(keys::kFirstTimeUser);
  store->DeleteAll();
  store->Save();
  world().LoadScene(std::string(scenes::kMain));
  store->SetInt(keys::kFirstTimeUser, firstTimeUser);
  // Kept on disk at once, so a crash before the next save does not replay the introduction.
  store->Save();
}

void mySceneManager::LoadMainPlayToEarn() {
  myUiManager = MainUiManager::instance;
  if (!myUiManager) {
    log::Warning("No main screen manager: the play-to-earn page cannot open.");
    return;
  }
  myUiManager->ShowPlayToEarn();
}

void mySceneManager::Scene(std::string name) {
  myUiManager = MainUiManager::instance;
  LocalStore* store = LocalStore::Current();
  // A missing store counts as a guest, just like an empty client ID.
  if (name == scenes::kProfile && (!store || store->GetString(keys::kClientId).empty())) {
    if (myUiManager)
      myUiManager->ShowGuestPanel();
    else
      log::Warning("No main screen manager: the guest panel cannot show.");
    return;
  }
  if (world().activeSceneName() == name) {
    log::Info("Scene " + name + " is already loaded.");
    return;
  }
  world().LoadScene(std::move(name));
}

void mySceneManager::ReloadCurrentScene() {
  // Loads directly, because Scene would refuse the name of the screen that is already showing.
  world().LoadScene(world().activeSceneName());
}

void mySceneManager::GoBrainko() {
  world().LoadScene(std::string(_sondage ? scenes::kPartnerBrainko : scenes::kBrainko));
}

}  // namespace kivo
