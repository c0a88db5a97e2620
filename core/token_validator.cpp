/*
 * Checks the stored sign-in against the backend and turns the answer into a change of screen.
 * StartValidation posts the stored e-mail and token, HandleDataCallback sorts the reply, and a
 * reply that settles nothing goes to NoUsableAnswer, which either schedules RetryLater or ends in
 * GiveUp. The try counter ties these together: it grows with each request and returns to zero on a
 * verdict or on giving up. Messages for the sign-in screen cross the scene change as flags, which
 * OnSceneLoaded uses up when that screen arrives.
 */
#include "core/token_validator.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/internet_connection_manager.h"
#include "core/scene_names.h"
#include "core/sign_out.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TokenValidator)

void TokenValidator::Awake() {
  ClaimInstance();
}

void TokenValidator::OnEnable() {
  listener_ =
      world().AddSceneLoadedListener([this](const std::string& name) { OnSceneLoaded(name); });
}

void TokenValidator::OnDisable() {
  if (listener_) world().RemoveSceneLoadedListener(listener_);
  listener_ = 0;
}

void TokenValidator::OnSceneLoaded(const std::string& name) {
  // The guard of ReloginPopUp holds for one scene, so a scene loaded later can show the panel
  // again.
  hasReloginPanelSpawned = false;
  if (showFailureOnAuth_ && name == scenes::kAuth) {
    // Cleared before the panel reference is looked at, so one failure gives at most one message.
    showFailureOnAuth_ = false;
    if (!validationFailedPanel.Empty())
      world().layouts().Instantiate(validationFailedPanel, nullptr);
  }
  if (showUnreachableOnAuth_ && name == scenes::kAuth) {
    showUnreachableOnAuth_ = false;
    if (unreachablePanel.Empty()) return;
    if (Object* panel = world().layouts().Instantiate(unreachablePanel, nullptr))
      InternetConnectionManager::OfflineSignalShown(panel);
  }
}

void TokenValidator::ShowUnreachableOnAuth() {
  showUnreachableOnAuth_ = true;
}

std::string TokenValidator::ValidationBody() {
  LocalStore* store = LocalStore::Current();
  std::string email = store ? store->GetString(keys::kEmail) : "";
  std::string token = store ? store->GetString(keys::kToken) : "";
  return "{\"email\":" + JsonQuote(email) + ",\"token\":" + JsonQuote(token) + "}";
}

void TokenValidator::StartValidation() {
  LocalStore* store = LocalStore::Current();
  if (!store || store->GetString(keys::kClientId).empty()) {
    // Nothing can be checked without a client id; waiting would keep the start-up screen
    // showing for ever.
    log::Warning("A sign-in token is stored without a client id; opening the sign-in screen.");
    GiveUp();
    return;
  }
  // Counted before the answer comes, so NoUsableAnswer sees the failed try included: the first and
  // second failures wait, the third gives up.
  ++tries_;
  StartTask(Api::Post(Address(endpoints::kTokenValidator), ValidationBody(),
                      [this](std::string response, bool ok) { HandleDataCallback(response, ok); }));
}

void TokenValidator::HandleDataCallback(const std::string& response, bool succeeded) {
  // The fixed verdicts are matched without looking at SUCCEEDED, so they count even as the body of
  // a failed request.
  if (response == kValid) {
    tries_ = 0;
    world().LoadScene(std::string(scenes::kMain));
  } else if (response == kOtherDevice) {
    tries_ = 0;
    ReloginPopUp();
  } else if (response == kMalformed) {
    tries_ = 0;
    if (SignOut* signOut = world().FindObjectOfType<SignOut>())
      signOut->Logout();
    else
      log::Warning("The stored sign-in token is malformed and this screen has no sign-out.");
  } else if (succeeded && !response.empty()) {
    tries_ = 0;
    LocalStore* store = LocalStore::Current();
    // If the stored token went away while the request ran, the late answer must not put one back.
    if (!store || store->GetString(keys::kToken).empty()) return;
    store->SetString(keys::kToken, response);
    store->Save();
    ReloadScene();
  } else {
    NoUsableAnswer();
  }
}

void TokenValidator::NoUsableAnswer() {
  if (tries_ >= kMaxTries) {
    GiveUp();
    return;
  }
  log::Warning("The sign-in check got no usable answer; trying again.");
  StartTask(RetryLater(world().activeSceneName()));
}

// SCENE is taken by value because the coroutine still needs the name after the wait, when the
// caller's string may be gone.
Task<> TokenValidator::RetryLater(std::string scene) {
  co_await WaitRealSeconds{kRetrySeconds};
  // Only the screen that asked goes on waiting for the verdict.
  if (world().activeSceneName() == scene && !world().sceneLoadPending()) StartValidation();
}

void TokenValidator::GiveUp() {
  tries_ = 0;
  log::Warning("The sign-in could not be checked; opening the sign-in screen.");
  showFailureOnAuth_ = true;
  world().LoadScene(std::string(scenes::kAuth));
}

void TokenValidator::ReloginPopUp() {
  if (hasReloginPanelSpawned || reloginPanel.Empty()) return;
  if (world().layouts().Instantiate(reloginPanel, nullptr)) hasReloginPanelSpawned = true;
}

void TokenValidator::ReloadScene() {
  world().ReloadScene();
}

}  // namespace kivo
