/*
 * Routes the lobby's buttons to scenes and keeps two things in the local store: the scene to
 * return to and whether the comic was passed. Play shares the run's entry between the two lobbies,
 * which differ just in backTo.
 */
#include "games/platformer/my_scene_manager_zumbo.h"

#include "core/scene_names.h"
#include "core/store_keys.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "games/platformer/tutorial_manager_zumbo.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(MySceneManagerZumbo)

void MySceneManagerZumbo::Start() {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kEndSessionSceneName, world().activeSceneName());
    store->Save();
  }
}

void MySceneManagerZumbo::Play(const char* backTo) {
  TutorialManagerZumbo::SceneToGoTo = kRunScene;
  TutorialManagerZumbo::SceneToGoBackTo = backTo;
  LocalStore* store = LocalStore::Current();
  // The value 1 means the comic has been passed; PlayTutorialZumbo sets it too, so starting with
  // the tutorial skips the comic. Without a store the comic is loaded each time.
  if (store && store->GetInt(keys::kFirsTimeZumbo) == 1) {
    world().LoadScene(kRunScene);
    return;
  }
  world().LoadScene(kComicScene);
  if (store) {
    store->SetInt(keys::kFirsTimeZumbo, 1);
    store->Save();
  }
}

void MySceneManagerZumbo::PlayZumbo() {
  Play(kLobbyScene);
}
void MySceneManagerZumbo::PlayZumboEndless() {
  Play(kEndlessLobbyScene);
}

void MySceneManagerZumbo::PlayTutorialZumbo(std::string scenetoGoTo) {
  TutorialManagerZumbo::SceneToGoTo = scenetoGoTo;
  TutorialManagerZumbo::SceneToGoBackTo = scenetoGoTo;
  world().LoadScene(kTutorialScene);
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kFirsTimeZumbo, 1);
    store->Save();
  }
}

void MySceneManagerZumbo::BackToPlatform() {
  world().LoadScene(std::string(scenes::kMain));
}

}  // namespace kivo::zumbo
