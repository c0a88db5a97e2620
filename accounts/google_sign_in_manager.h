#pragma once
// Sign-in with a Google account: the platform's Google sign-in gives an ID token, the
// identity service turns it into the player's e-mail and display name, and the backend signs
// the player in with the three of them. The two platform steps complete off the main loop;
// they only write the hand-over below, which the main loop reads once a frame.
//
// Layout: {"type": "GoogleSignInManager", "mySceneManager": "@..."}; the Google control
// binds "SignInWithGoogle".
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/request_guard.h"
#include "engine/runtime/component.h"

namespace kivo {

class AuthManager;
class GoogleSignIn;
class mySceneManager;
struct AuthResponse;

class GoogleSignInManager : public Component {
  KIVO_COMPONENT(GoogleSignInManager)
 public:
  // The failure message (table "Messages").
  static constexpr std::string_view kMessagesTable = "Messages";
  static constexpr std::string_view kFailedKey = "googleFailed";

  // What the platform's completions write (any thread) and the main loop reads: the strings
  // are written before the flag is raised, and read only after it is seen raised.
  struct Handover {
    std::string idToken, email, username;
    std::atomic<bool> identityAuthenticated{false};
    // Raised when a platform step was cancelled or failed: the main loop frees the sign-in.
    std::atomic<bool> ended{false};
    // Raised with ended when a step failed (no browser opened, the identity was refused):
    // the player is told.
    std::atomic<bool> failed{false};
  };

  // The identity service's sign-in instance, taken when the screen starts.
  GoogleSignIn* auth = nullptr;
  std::string email, username;
  Ref<kivo::mySceneManager> mySceneManager;
  // Shows the failure in the sign-in form's message slot.
  Ref<AuthManager> myAuthManager;

  template <class V>
  void Fields(V& v) {
    v.Field("mySceneManager", mySceneManager);
    v.Field("myAuthManager", myAuthManager);
    v.Op("SignInWithGoogle", &GoogleSignInManager::SignInWithGoogle);
  }
  void Start() override;
  void Update() override;

  void SignInWithGoogle();
  void AuthTwoLogin(std::string email, std::string username);
  void HandleAuthTwoLoginCallBack(const std::string& answer, bool succeeded);

  bool identityAuthenticated() const { return handover_->identityAuthenticated; }
  // The body sent to the backend, exactly.
  std::string AuthTwoLoginBody(std::string_view email, std::string_view username) const;

 private:
  void ShowFailure();
  std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
  std::string idToken_;
  // The sign-in channel, held from the press until the backend's answer or a failed step.
  std::optional<RequestGuard::Hold> signIn_;
};

}  // namespace kivo
