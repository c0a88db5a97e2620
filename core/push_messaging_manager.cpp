/*
 * Gets the device token from the push service and puts it to the backend under the stored client
 * id. A delivered token is written to the store, kept in lastBody_ and offered to SendToken; each
 * scene load offers it again until a send is accepted for the current player. The flag
 * alreadySetMessageToken and the id in sentFor_ together say whether anything is left to do, and
 * sending_ keeps a second request from starting.
 */
#include "core/push_messaging_manager.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PushMessagingManager)

namespace {

std::string StoredClientId() {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(keys::kClientId) : std::string();
}

}  // namespace

std::string PushMessagingManager::DidLoadLayout() {
  if (urlTokenPut.empty()) return "urlTokenPut: the backend path of the device token is required";
  return {};
}

std::string PushMessagingManager::TokenBody(std::string_view token) {
  return "{\"deviceToken\":" + JsonQuote(token) + "}";
}

void PushMessagingManager::Awake() {
  // A copy that loses the claim leaves here, so it neither resets the shared flag nor listens for
  // scene loads.
  if (!ClaimInstance()) return;
  // A new run starts with no token given.
  alreadySetMessageToken = false;
  sceneListener_ = world().AddSceneLoadedListener([this](const std::string&) { OnSceneLoaded(); });
}

void PushMessagingManager::Start() {
  // The same test as in Awake: a copy must not register a second token listener or log the event
  // twice.
  if (instance != this) return;
  StartTask(Register());
  StartTask(LogEventLater());
}

void PushMessagingManager::OnDestroy() {
  // Zero means no listener was added, as for a copy that left Awake early, so there is nothing to
  // remove.
  if (sceneListener_) world().RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
  if (tokenListener_) Platform::push().RemoveTokenListener(tokenListener_);
  tokenListener_ = 0;
}

Task<> PushMessagingManager::Register() {
  PushMessaging& push = Platform::push();
  push.SetAutoInitEnabled(false);
  Future<PushAvailability> check = push.CheckDependencies();
  PushAvailability availability = co_await check;
  // Without the service no token listener is added, so no token arrives and the later scene loads
  // find lastBody_ empty.
  if (!availability.available) {
    log::Error("Push messaging initialisation failed: " + availability.status);
    co_return;
  }
  log::Info("Push messaging: " + availability.status);
  tokenListener_ =
      push.AddTokenListener([this](const std::string& token) { OnTokenReceived(token); });
  Future<bool> permission = push.RequestNotificationPermission();
  co_await permission;
}

void PushMessagingManager::OnTokenReceived(const std::string& token) {
  std::string body = TokenBody(token);
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kDeviceToken, body);
    store->Save();
  }
  lastBody_ = body;
  SendToken(std::move(body));
}

void PushMessagingManager::OnSceneLoaded() {
  // Another player may have signed in since the token was given.
  std::string clientId = StoredClientId();
  // After a token was accepted for one player, another id in the store clears the flag and the
  // next line sends lastBody_ for the new one. A sign-out clears it too, but SendToken then stops
  // at the empty id.
  if (alreadySetMessageToken && clientId != sentFor_) alreadySetMessageToken = false;
  if (!alreadySetMessageToken && !lastBody_.empty()) SendToken(lastBody_);
}

void PushMessagingManager::SendToken(std::string body) {
  if (alreadySetMessageToken || sending_ || body.empty()) return;
  std::string clientId = StoredClientId();
  // A guest has no account to hold the token: it waits for a sign-in.
  if (clientId.empty()) return;
  // Set before the task starts, so a scene load while the request runs does not start another.
  sending_ = true;
  StartTask(Send(std::move(body), std::move(clientId)));
}

Task<> PushMessagingManager::Send(std::string body, std::string clientId) {
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::PutAsync(Constants::ip + urlTokenPut + Api::PathSegment(clientId), body);
  ApiText answer = co_await request;
  // Cleared before the answer is judged, so each of the exits below leaves the next scene load
  // free to send again.
  sending_ = false;
  if (!answer) {
    log::Warning("The device token was not accepted; it is sent again at the next screen.");
    co_return;
  }
  // The player may have changed while the request ran: it counts for the one it was sent for.
  if (StoredClientId() != clientId) co_return;
  alreadySetMessageToken = true;
  sentFor_ = clientId;
}

Task<> PushMessagingManager::LogEventLater() {
  co_await WaitSeconds{kEventDelaySeconds};
  LogEvent();
}

void PushMessagingManager::LogEvent() {
  Platform::push().LogEvent("test10", {{"parametre1", "parametre2"}});
  log::Info("loggedevent");
}

}  // namespace kivo
