#pragma once
// The sign-in screen's account operations: sign-in with e-mail and password, sign-up, the
// request and the check of the e-mail verification code, and the 30-second rest of the
// resend control. A sign-in stores the bearer token and the profile values and opens the
// main screen.
//
// Request bodies are flat JSON objects built with proper string escaping: ordinary input
// gives the usual bytes, and a quote or backslash in a password or nickname stays inside its
// member. Passwords, codes and tokens never reach the log.
//
// Layout: {"type": "AuthManager", "LoginEmailInputArea": "@...#InputField", ...}; buttons
// bind "Login", "SignUp", "VerifEmail", "CheckVerifEmailCode", "StartResendCodeCooldown",
// "isFromSignUpSetState".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/request_guard.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Button;
class Dropdown;
class InputField;
class Label;
}  // namespace ui

class mySceneManager;
class UiManager;

// The player's record in the sign-in answer; every member is read as text.
struct Client {
  std::string id, email, nickname, fullname, phone, location, gender, photo, referralCode,
      dateOfBirth, profileGiftClaimed, score;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("email", email);
    v.Field("nickname", nickname);
    v.Field("fullname", fullname);
    v.Field("phone", phone);
    v.Field("location", location);
    v.Field("gender", gender);
    v.Field("photo", photo);
    v.Field("referralCode", referralCode);
    v.Field("dateOfBirth", dateOfBirth);
    v.Field("profileGiftClaimed", profileGiftClaimed);
    v.Field("score", score);
  }
};

struct AuthResponse {
  std::string token;
  Client client;
  template <class V>
  void Fields(V& v) {
    v.Field("token", token);
    v.Field("client", client);
  }
};

struct VerifEmailCode {
  std::string token;
  template <class V>
  void Fields(V& v) {
    v.Field("token", token);
  }
};

class AuthManager : public Component {
  KIVO_COMPONENT(AuthManager)
 public:
  static constexpr float kCooldownSeconds = 30;
  static constexpr float kSignUpRefusalSeconds = 5;
  static constexpr std::string_view kCodeAccepted = "Reset code verified";
  // Entries of the sign-in error label (table "Auth").
  static constexpr std::string_view kLoginErrorKey = "loginError";
  static constexpr std::string_view kUnreachableKey = "loginUnreachable";

  // Sign-in form.
  Ref<ui::InputField> LoginEmailInputArea;
  Ref<ui::InputField> LoginPasswordInputArea;
  // Verification code.
  Ref<ui::InputField> resetCodeInputField;
  // Sign-up form.
  Ref<ui::InputField> emailInputArea;
  Ref<ui::InputField> passwordInputArea;
  Ref<ui::InputField> nickName;
  Ref<ui::InputField> phoneNumber;
  Ref<ui::InputField> fullName;
  Ref<ui::InputField> referCode;
  std::vector<Ref<ui::Dropdown>> dateOfBirth;  // day, month, year
  Ref<ui::Dropdown> location;
  Ref<ui::Dropdown> gender;
  Ref<ui::Button> signUpButton;
  // Why a sign-up was refused: the e-mail is registered already, or anything else.
  Ref<Object> emailTakenText;
  Ref<Object> signUpFailedText;
  // The resend control and its countdown label.
  Ref<ui::Button> yourButton;
  Ref<ui::Label> cooldownText;
  Ref<kivo::mySceneManager> mySceneManager;
  Ref<UiManager> myUiManager;

  bool isFromSignUp = false;
  std::string urlLogin;
  std::string urlSignUp;
  std::string VerifEmailToken;
  bool isCooldownActive = false;
  float cooldownTime = kCooldownSeconds;

  template <class V>
  void Fields(V& v) {
    v.Field("LoginEmailInputArea", LoginEmailInputArea);
    v.Field("LoginPasswordInputArea", LoginPasswordInputArea);
    v.Field("resetCodeInputField", resetCodeInputField);
    v.Field("emailInputArea", emailInputArea);
    v.Field("passwordInputArea", passwordInputArea);
    v.Field("nickName", nickName);
    v.Field("phoneNumber", phoneNumber);
    v.Field("fullName", fullName);
    v.Field("referCode", referCode);
    v.Field("dateOfBirth", dateOfBirth);
    v.Field("location", location);
    v.Field("gender", gender);
    v.Field("signUpButton", signUpButton);
    v.Field("emailTakenText", emailTakenText);
    v.Field("signUpFailedText", signUpFailedText);
    v.Field("yourButton", yourButton);
    v.Field("cooldownText", cooldownText);
    v.Field("mySceneManager", mySceneManager);
    v.Field("myUiManager", myUiManager);
    v.Field("isFromSignUp", isFromSignUp);
    v.Op("Login", &AuthManager::Login);
    v.Op("SignUp", &AuthManager::SignUp);
    v.Op("VerifEmail", &AuthManager::VerifEmail);
    v.Op("CheckVerifEmailCode", &AuthManager::CheckVerifEmailCode);
    v.Op("StartResendCodeCooldown", &AuthManager::StartResendCodeCooldown);
    v.Op("isFromSignUpSetState", &AuthManager::isFromSignUpSetState);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Each operation takes its request channel and ignores the call while one is waiting;
  // the With forms carry a hold the caller took when the control was pressed.
  void Login();
  void LoginWith(RequestGuard::Hold hold);
  void SignUp();
  void SignUpWith(RequestGuard::Hold hold);
  void VerifEmail();
  void CheckVerifEmailCode();
  void StartResendCodeCooldown();
  void isFromSignUpSetState(bool state) { isFromSignUp = state; }

  // The bodies, exactly as sent.
  std::string LoginBody() const;
  std::string SignUpBody() const;
  std::string VerifEmailBody() const;
  std::string CodeCheckBody() const;

  // Answers.
  // REACHED false: no status came back, so the player learns that Kivo could not be reached
  // rather than that the password is wrong.
  void HandleLogin(const std::string& answer, bool succeeded, bool reached = true);
  void HandleSignUp(const std::optional<std::string>& answer);
  void HandleVerifEmail(const std::optional<std::string>& answer);
  void HandleCodeCheck(const std::optional<std::string>& answer);

  // A date of birth that reads as a date (with or without a time of day) as "yyyy-MM-dd";
  // any other text unchanged.
  static std::string RewriteDateOfBirth(const std::string& text);
  // Stores the sign-in values; with onlyNonEmpty an empty value leaves the stored one.
  static void StoreSignIn(const AuthResponse& response, bool onlyNonEmpty);
  // Shows the entry KEY of TABLE in the sign-in form's message slot; with paintFields the
  // e-mail and password fields turn red as for a wrong password.
  void ShowLoginError(std::string_view key, std::string_view table = "Auth",
                      bool paintFields = true);

 private:
  Task<> ResendCooldown();
  Task<> ExplainSignUpRefusal(std::string email);
  UiManager* Ui() const;
  void OpenMain();
  static std::string FieldText(const Ref<ui::InputField>& field);
  // The password given at sign-up, for the sign-in that follows an accepted code even when
  // its field was cleared as its step closed.
  std::string signUpPassword_;
  int passwordListener_ = 0;
};

}  // namespace kivo
