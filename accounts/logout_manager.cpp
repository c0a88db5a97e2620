#include "accounts/logout_manager.h"

#include <array>
#include <functional>

#include "core/api.h"
#include "core/constants.h"
#include "core/my_scene_manager.h"
#include "core/store_keys.h"
#include "engine/platform/google_sign_in.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(LogoutManager)

namespace {

// The games' sound players live for the whole run; a signed-out player must not keep them.
constexpr std::array<std::string_view, 2> kSoundPlayers = {"SoundManagerBrainko",
                                                           "ZumboSoundManager"};

void RemoveSoundPlayers(World& world) {
  std::function<void(Object&)> visit = [&](Object& o) {
    for (std::string_view type : kSoundPlayers)
      if (o.GetComponentByName(type)) {
        world.Destroy(&o);
        return;
      }
    for (const auto& child : o.children()) visit(*child);
  };
  for (Object* root : world.AllRoots()) visit(*root);
}

}  // namespace

void LogoutManager::Awake() {
  urlLogout = Constants::ip + Constants::logoutPath;
}

void LogoutManager::WipeStore() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  std::array<int, keys::kKeptAtSignOut.size()> kept{};
  for (size_t i = 0; i < kept.size(); ++i) kept[i] = store->GetInt(keys::kKeptAtSignOut[i]);
  store->DeleteAll();
  for (size_t i = 0; i < kept.size(); ++i) store->SetInt(keys::kKeptAtSignOut[i], kept[i]);
  store->Save();
}

void LogoutManager::Logout() {
  RemoveSoundPlayers(world());
  WipeStore();
  if (GoogleSignIn::Exists()) GoogleSignIn::Current().SignOut();
  // No bearer header: the backend is told, the local sign-out does not depend on it.
  StartTask(
      Api::Post(urlLogout, "", [this](std::string answer, bool ok) { HandleLogout(answer, ok); }));
}

void LogoutManager::HandleLogout(const std::string& answer, bool succeeded) {
  if (!succeeded && answer.empty())
    log::Info("FAILED Logout");
  else
    log::Info("Successful Logout");
  // The store is wiped already: staying on a signed-in screen without a token would leave
  // every later call refused, so the sign-in screen opens either way.
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kToken, "");
    store->Save();
  }
  if (mySceneManager)
    mySceneManager->LoadAuth();
  else
    world().LoadScene(std::string(kivo::mySceneManager::kAuthScene));
}

}  // namespace kivo
