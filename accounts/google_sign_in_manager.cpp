/*
 * Runs a sign-in as a chain that crosses threads. SignInWithGoogle takes the sign-in channel and
 * starts two nested platform steps, whose completions touch only the shared Handover. Update polls
 * that hand-over each frame, frees the channel or shows a failure, and on success copies the
 * strings and calls AuthTwoLogin. The channel's hold then moves into the backend request, and
 * HandleAuthTwoLoginCallBack stores the account before it opens the main scene.
 */
#include "accounts/google_sign_in_manager.h"

#include "accounts/auth_manager.h"
#include "core/api.h"
#include "core/endpoints.h"
#include "core/my_scene_manager.h"
#include "core/settings_keys.h"
#include "engine/json/escape.h"
#include "engine/json/record.h"
#include "engine/platform/google_sign_in.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GoogleSignInManager)

void GoogleSignInManager::Start() {
  auth = &GoogleSignIn::Current();
}

void GoogleSignInManager::SignInWithGoogle() {
  // No hold means another request already owns the sign-in channel, so a second press does
  // nothing.
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignIn);
  if (!taken) return;
  signIn_ = std::move(taken);
  // An ended flag left raised would make the next Update drop the hold that was just taken.
  handover_->ended.store(false, std::memory_order_release);
  log::Info("Starting Google sign-in process...");
  if (!auth) auth = &GoogleSignIn::Current();
  const Settings& settings = Settings::Current();
  GoogleSignInConfig config;
  config.clientId = settings.GetOr(settings::kGoogleClientId, "");
  config.authorizeUrl = settings.GetOr(settings::kIdpAuthorizeUrl, "");
  config.tokenUrl = settings.GetOr(settings::kIdpTokenUrl, "");
  config.requestEmail = true;
  config.requestIdToken = true;
  // The completions hold the hand-over, never this component: a closed screen is safe.
  std::shared_ptr<Handover> handover = handover_;
  GoogleSignIn* service = auth;
  service->SignIn(config, [handover, service](GoogleSignInResult r) {
    if (r.status == GoogleSignInStatus::Cancelled) {
      log::Warning("Google sign-in task was canceled.");
      handover->ended.store(true, std::memory_order_release);
      return;
    }
    if (r.status == GoogleSignInStatus::Failed) {
      log::Error("Google sign-in encountered an error: " + r.error);
      // failed is raised before ended. Update tests them in the opposite order, so a frame that
      // sees ended also sees failed, and frees the channel and shows the message together.
      handover->failed.store(true, std::memory_order_release);
      handover->ended.store(true, std::memory_order_release);
      return;
    }
    log::Info("Google sign-in succeeded.");
    std::string idToken = r.idToken;
    // The ID token is copied into the inner completion because the backend needs it later along
    // with the e-mail and name.
    service->SignInWithCredential(idToken, [handover, idToken](GoogleIdentityResult id) {
      if (id.status == GoogleSignInStatus::Cancelled) {
        log::Warning("Identity sign-in with the Google credential was canceled.");
        handover->ended.store(true, std::memory_order_release);
        return;
      }
      if (id.status == GoogleSignInStatus::Failed) {
        log::Error("Identity sign-in with the Google credential encountered an error: " + id.error);
        handover->failed.store(true, std::memory_order_release);
        handover->ended.store(true, std::memory_order_release);
        return;
      }
      log::Info("Identity sign-in with the Google credential succeeded.");
      log::Info("Google account e-mail: " + id.email);
      handover->idToken = idToken;
      handover->email = id.email;
      handover->username = id.displayName;
      // The release store publishes the three strings written above. Raising the flag earlier
      // would let Update read them half written.
      handover->identityAuthenticated.store(true, std::memory_order_release);
    });
  });
}

void GoogleSignInManager::Update() {
  // exchange reads and clears the flag in one step, so one raise is handled once even if a
  // completion writes at the same moment.
  if (handover_->ended.exchange(false, std::memory_order_acq_rel)) signIn_.reset();
  if (handover_->failed.exchange(false, std::memory_order_acq_rel)) ShowFailure();
  if (!handover_->identityAuthenticated.load(std::memory_order_acquire)) return;
  email = handover_->email;
  username = handover_->username;
  idToken_ = handover_->idToken;
  // The flag is lowered before the login starts, otherwise the next frame would send the same
  // login again.
  handover_->identityAuthenticated.store(false, std::memory_order_release);
  AuthTwoLogin(email, username);
}

std::string GoogleSignInManager::AuthTwoLoginBody(std::string_view mail,
                                                  std::string_view name) const {
  return "{\"email\":" + JsonQuote(mail) + ",\"username\":" + JsonQuote(name) +
         ",\"idToken\":" + JsonQuote(idToken_) + "}";
}

void GoogleSignInManager::ShowFailure() {
  if (myAuthManager) myAuthManager->ShowLoginError(kFailedKey, kMessagesTable, false);
}

void GoogleSignInManager::AuthTwoLogin(std::string mail, std::string name) {
  std::optional<RequestGuard::Hold> hold = std::move(signIn_);
  // A moved-from optional still counts as engaged, so it is reset explicitly; the channel now
  // belongs to the local hold alone.
  signIn_.reset();
  // A call that did not come through SignInWithGoogle has no hold yet and must win the channel
  // itself, or it sends nothing.
  if (!hold) hold = RequestGuard::TryTake(RequestGuard::kSignIn);
  if (!hold) return;
  // The callback keeps a copy of the hold, so the channel stays taken after this method returns,
  // while the request is under way.
  StartTask(Api::Post(Address(endpoints::kOauth2Login), AuthTwoLoginBody(mail, name),
                      [this, held = *hold](std::string answer, bool ok) {
                        HandleAuthTwoLoginCallBack(answer, ok);
                      }));
}

void GoogleSignInManager::HandleAuthTwoLoginCallBack(const std::string& answer, bool succeeded) {
  // A refused Google sign-in is not a sign-in: nothing is stored and no screen opens.
  if (!succeeded) {
    log::Error("The Google sign-in was refused by the backend.");
    ShowFailure();
    return;
  }
  JsonResult<AuthResponse> response = FromJson<AuthResponse>(answer);
  if (!response) {
    log::Error("The Google sign-in answer could not be read: " +
               (response.null ? std::string("empty answer") : response.error));
    return;
  }
  // The account is stored before the scene changes, so the main scene starts with the sign-in data
  // in place.
  AuthManager::StoreSignIn(*response, true);
  if (mySceneManager)
    mySceneManager->LoadMain();
  else
    world().LoadScene(std::string(scenes::kMain));
}

}  // namespace kivo
