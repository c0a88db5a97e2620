#pragma once
// Sign-out: wipes the local store except the introduction and tutorial marks, removes the
// long-lived objects that end at sign-out (the games' sound players), signs the Google client out,
// tells the backend and opens the sign-in screen.
//
// Layout: {"type": "LogoutManager", "mySceneManager": "@..."}; sign-out controls bind
// "Logout".
#include <string>

#include "core/sign_out.h"

namespace kivo {

class mySceneManager;

class LogoutManager : public SignOut {
  KIVO_COMPONENT(LogoutManager)
 public:
  Ref<kivo::mySceneManager> mySceneManager;
  std::string urlLogout;

  template <class V>
  void Fields(V& v) {
    v.Field("mySceneManager", mySceneManager);
    v.Op("Logout", &LogoutManager::Logout);
  }
  void Awake() override;

  void Logout() override;
  // The sign-out itself, once the unsent items had their chance.
  void SignOutNow();
  void HandleLogout(const std::string& answer, bool succeeded);

  // The store wipe alone: everything but "firstTimeUser", "firsTimeZumbo" and "tutoBrainko".
  static void WipeStore();
};

}  // namespace kivo
