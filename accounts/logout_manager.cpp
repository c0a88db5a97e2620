#include "accounts/logout_manager.h"

#include <array>

#include "core/api.h"
#include "core/constants.h"
#include "core/endpoints.h"
#include "core/internet_connection_manager.h"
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

// The games' sound players and their kind live for the whole run; a signed-out player must
// not keep them.
void RemoveEndingObjects(World& world) {
  for (EndsAtSignOut* ending : world.FindObjectsOfType<EndsAtSignOut>(true))
    world.Destroy(&ending->object());
}

}  // namespace

void LogoutManager::Awake() {
  urlLogout = Address(endpoints::kLogout);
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
  // Unsent scores and coin changes get one bounded chance to leave before the wipe.
  Ref<LogoutManager> self(this);
  InternetConnectionManager::FlushThen([self] {
    if (LogoutManager* manager = self.Get())
      manager->SignOutNow();
    else
      WipeStore();
  });
}

void LogoutManager::SignOutNow() {
  RemoveEndingObjects(world());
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
    world().LoadScene(std::string(scenes::kAuth));
}

}  // namespace kivo
