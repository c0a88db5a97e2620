#pragma once
// Password recovery on four pages of the sign-in screen: the e-mail page asks for a reset
// code, the code page proves it, the new-password page sets the password, the success page
// says the player can sign in with it. A temporary token from the first answer authorises
// the two later steps. A new code can be asked for once every 10 seconds, whatever the
// answer.
//
// The first step succeeds only on the expected record with a token, so a stray 200 page never
// moves on with an empty token. A code is sent only when it is four digits, and one at a time,
// so empty codes and double taps do not use up the backend's tries.
//
// Layout: {"type": "ForgotPasswordManager", "emailField": "@...#InputField", ...}; buttons
// bind "SendResetCode", "VerifyEmail", "SetNewPassword".
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class InputField;
class Label;
}  // namespace ui

// The first step's answer.
struct responseForgotPassword {
  std::string message;
  std::string token;
  template <class V>
  void Fields(V& v) {
    v.Field("message", message);
    v.Field("token", token);
  }
};

class ForgotPasswordManager : public Component {
  KIVO_COMPONENT(ForgotPasswordManager)
 public:
  static constexpr float kCooldownSeconds = 10;
  static constexpr float kFeedbackSeconds = 5;
  static constexpr std::string_view kInvalidEmail = R"({"message":"Invalid email address"})";
  static constexpr std::string_view kCodeVerified = "Reset code verified";
  static constexpr std::string_view kPasswordReset = "Password reset successfully";

  Ref<Object> invalidEmailFeedback, invalidResetCodeFeedback;
  // The backend refused the new password.
  Ref<Object> newPasswordFailedFeedback;
  std::string sendResetCodeUrl, verifyEmailUrl, newPasswordUrl;
  Ref<ui::InputField> codeField;
  Ref<ui::InputField> emailField;
  Ref<ui::InputField> newPasswordField;
  // The address the code went to, on the code page.
  Ref<ui::Label> emailText;
  Ref<Object> forgotPasswordPage, verifyEmailPage, createNewPasswordPage, successPasswordPage;
  bool canSendCode = true;

  template <class V>
  void Fields(V& v) {
    v.Field("invalidEmailFeedback", invalidEmailFeedback);
    v.Field("invalidResetCodeFeedback", invalidResetCodeFeedback);
    v.Field("newPasswordFailedFeedback", newPasswordFailedFeedback);
    v.Field("sendResetCodeUrl", sendResetCodeUrl);
    v.Field("verifyEmailUrl", verifyEmailUrl);
    v.Field("newPasswordUrl", newPasswordUrl);
    v.Field("codeField", codeField);
    v.Field("emailField", emailField);
    v.Field("newPasswordField", newPasswordField);
    v.Field("emailText", emailText);
    v.Field("forgotPasswordPage", forgotPasswordPage);
    v.Field("verifyEmailPage", verifyEmailPage);
    v.Field("createNewPasswordPage", createNewPasswordPage);
    v.Field("successPasswordPage", successPasswordPage);
    v.Op("SendResetCode", &ForgotPasswordManager::SendResetCode);
    v.Op("VerifyEmail", &ForgotPasswordManager::VerifyEmail);
    v.Op("SetNewPassword", &ForgotPasswordManager::SetNewPassword);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void SendResetCode();
  void VerifyEmail();
  void SetNewPassword();

  void HandleCodeRequest(const std::optional<std::string>& answer);
  void HandleCodeCheck(const std::optional<std::string>& answer);
  void HandleNewPassword(const std::optional<std::string>& answer);

  // Exactly four ASCII digits.
  static bool IsCode(std::string_view text);
  std::string Email() const;

 private:
  Task<> Cooldown();
  void Feedback(const Ref<Object>& feedback);
  void Switch(const Ref<Object>& from, const Ref<Object>& to);
};

}  // namespace kivo
