#pragma once
// The start-up check of the stored sign-in: asks the backend whether the stored bearer token
// is still good and reacts to its verdict: open the main screen, store a refreshed token and
// start again, warn that the account is used on another device, or sign the player out.
// One for the whole run; a second one that comes with a later screen removes itself.
//
// A check that gets no usable answer (none, an empty one, or a failed request that is none
// of the verdicts) is tried again after kRetrySeconds, up to kMaxTries tries in all; then the
// sign-in screen opens with a message (the stored values are kept, so the next start checks
// again). A stored token without a client id opens the sign-in screen the same way.
//
// Layout: {"type": "TokenValidator", "reloginPanel": "@prefab:SigninReloginPanel",
// "validationFailedPanel": "@prefab:SigninValidationFailedPanel"}.
#include <string>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/world.h"

namespace kivo {

class TokenValidator : public Component, public SingleInstance<TokenValidator> {
  KIVO_COMPONENT(TokenValidator)
 public:
  static constexpr std::string_view kValid = "Token is valid.";
  static constexpr std::string_view kOtherDevice = "Account is used in other device.";
  static constexpr std::string_view kMalformed = "Token is malformed.";
  static constexpr int kMaxTries = 3;
  static constexpr double kRetrySeconds = 3;

  PrefabRef reloginPanel;
  bool hasReloginPanelSpawned = false;
  // Shown on the sign-in screen when the check could not be made.
  PrefabRef validationFailedPanel;
  // Shown on the sign-in screen when a signed-in player started without reaching Kivo.
  PrefabRef unreachablePanel;

  template <class V>
  void Fields(V& v) {
    v.Field("reloginPanel", reloginPanel);
    v.Field("validationFailedPanel", validationFailedPanel);
    v.Field("unreachablePanel", unreachablePanel);
    v.Op("StartValidation", &TokenValidator::StartValidation);
    v.Op("ReloginPopUp", &TokenValidator::ReloginPopUp);
    v.Op("ReloadScene", &TokenValidator::ReloadScene);
  }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void StartValidation();
  // The verdict; SUCCEEDED tells a refreshed token from the body of a failed request.
  void HandleDataCallback(const std::string& response, bool succeeded);
  void ReloginPopUp();
  void ReloadScene();
  // The next sign-in screen shows the unreachable panel (the stored sign-in stays).
  void ShowUnreachableOnAuth();

  // {"email":...,"token":...} from the stored values, escaped.
  static std::string ValidationBody();
  int tries() const { return tries_; }

 private:
  void NoUsableAnswer();
  void GiveUp();
  Task<> RetryLater(std::string scene);
  void OnSceneLoaded(const std::string& name);
  int listener_ = 0;
  int tries_ = 0;
  bool showFailureOnAuth_ = false;
  bool showUnreachableOnAuth_ = false;
};

}  // namespace kivo
