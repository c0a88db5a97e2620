/*
 * Runs password recovery as three requests in a row, each with an answer handler that opens the
 * next page on success or shows a feedback object for 5 seconds on failure. The token from the
 * first answer is stored before the code page opens, since it authorises the other two requests.
 * The e-mail is read from its field again for each request. Asking for a code is limited by a
 * timer, the other two steps by a guard that admits one request at a time.
 */
#include "accounts/forgot_password_manager.h"

#include "accounts/input_field_validation.h"
#include "core/api.h"
#include "core/constants.h"
#include "core/request_guard.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ForgotPasswordManager)

namespace {

// Separate channels, so a code check still in flight does not block setting a password, or the
// reverse.
constexpr std::string_view kCodeChannel = "password-code";
constexpr std::string_view kPasswordChannel = "password-reset";

// The Ref is taken by value so that it lasts across the wait, and tested again afterwards, as the
// object may be gone by then.
Task<> ShowFor(Ref<Object> feedback, float seconds) {
  if (!feedback) co_return;
  feedback->SetActive(true);
  co_await WaitSeconds{seconds};
  if (feedback) feedback->SetActive(false);
}

std::string FieldText(const Ref<ui::InputField>& field) {
  return field ? field->text() : std::string();
}

}  // namespace

std::string ForgotPasswordManager::DidLoadLayout() {
  if (sendResetCodeUrl.empty() || verifyEmailUrl.empty() || newPasswordUrl.empty())
    return "sendResetCodeUrl, verifyEmailUrl and newPasswordUrl must be set";
  return {};
}

void ForgotPasswordManager::Start() {
  // Matches the length IsCode demands.
  if (codeField) codeField->characterLimit = 4;
}

bool ForgotPasswordManager::IsCode(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string ForgotPasswordManager::Email() const {
  return InputFieldValidation::Lower(FieldText(emailField));
}

void ForgotPasswordManager::Feedback(const Ref<Object>& feedback) {
  StartTask(ShowFor(feedback, kFeedbackSeconds));
}

void ForgotPasswordManager::Switch(const Ref<Object>& from, const Ref<Object>& to) {
  if (from) from->SetActive(false);
  if (to) to->SetActive(true);
}

Task<> ForgotPasswordManager::Cooldown() {
  co_await WaitSeconds{kCooldownSeconds};
  canSendCode = true;
}

void ForgotPasswordManager::SendResetCode() {
  if (FieldText(emailField).empty() || !canSendCode) return;
  // Closed before the request starts, so a second tap returns above; the 10 seconds run from the
  // tap, not from the answer.
  canSendCode = false;
  StartTask(Cooldown());
  StartTask(Api::PostWithLoading(Constants::ip + sendResetCodeUrl,
                                 "{\"email\":" + JsonQuote(Email()) + "}",
                                 [this](ApiText answer) { HandleCodeRequest(answer); }));
}

void ForgotPasswordManager::HandleCodeRequest(const std::optional<std::string>& answer) {
  JsonResult<responseForgotPassword> record;
  if (answer && *answer != kInvalidEmail) record = FromJson<responseForgotPassword>(*answer);
  // The tests run left to right, so the record is looked at only when it was parsed. A reply that
  // is no record, or has an empty token, is handled like a refused address.
  if (!answer || *answer == kInvalidEmail || !record || record->token.empty()) {
    Feedback(invalidEmailFeedback);
    log::Error("Error occurred while retrieving data.");
    return;
  }
  log::Info("Received data: " + *answer);
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kTokenPassword, record->token);
    store->Save();
  }
  if (emailText) emailText->SetText(Email());
  if (codeField) codeField->SetTextWithoutNotify("");
  Switch(forgotPasswordPage, verifyEmailPage);
}

void ForgotPasswordManager::VerifyEmail() {
  const std::string code = FieldText(codeField);
  // The backend counts every wrong code: only a whole code is worth a try.
  if (!IsCode(code)) {
    Feedback(invalidResetCodeFeedback);
    return;
  }
  // The callback's copy of the hold keeps the channel taken until the answer is handled; a tap
  // meanwhile gets no hold and returns.
  std::optional<RequestGuard::Hold> hold = RequestGuard::TryTake(kCodeChannel);
  if (!hold) return;
  StartTask(Api::PostWithBearerTokenPasswordAppJson(
      Constants::ip + verifyEmailUrl,
      "{\"email\":" + JsonQuote(Email()) + ",\"resetCode\":" + JsonQuote(code) + "}",
      [this, hold = *hold](ApiText answer) { HandleCodeCheck(answer); }));
}

void ForgotPasswordManager::HandleCodeCheck(const std::optional<std::string>& answer) {
  if (!answer || *answer != kCodeVerified) {
    Feedback(invalidResetCodeFeedback);
    log::Error("Error occurred while retrieving data.");
    return;
  }
  Switch(verifyEmailPage, createNewPasswordPage);
}

void ForgotPasswordManager::SetNewPassword() {
  InputFieldValidation* check =
      newPasswordField ? newPasswordField->object().GetComponent<InputFieldValidation>() : nullptr;
  // Its result is not read here: PasswordRule below decides, also for a field without this
  // component.
  if (check) check->Validate();
  const std::string password = FieldText(newPasswordField);
  if (!InputFieldValidation::PasswordRule(password)) return;
  std::optional<RequestGuard::Hold> hold = RequestGuard::TryTake(kPasswordChannel);
  if (!hold) return;
  StartTask(Api::PostWithBearerTokenPasswordAppJson(
      Constants::ip + newPasswordUrl,
      "{\"email\":" + JsonQuote(Email()) + ",\"newPassword\":" + JsonQuote(password) + "}",
      [this, hold = *hold](ApiText answer) { HandleNewPassword(answer); }));
}

void ForgotPasswordManager::HandleNewPassword(const std::optional<std::string>& answer) {
  // Success is this exact text; a different reply leaves the page open.
  if (!answer || *answer != kPasswordReset) {
    log::Error("Error occurred while retrieving data.");
    Feedback(newPasswordFailedFeedback);
    return;
  }
  log::Info(*answer);
  Switch(createNewPasswordPage, successPasswordPage);
  if (LocalStore* store = LocalStore::Current()) {
    // Both tokens are emptied in one save, so the reset token does not stay in the store.
    store->SetString(keys::kToken, "");
    store->SetString(keys::kTokenPassword, "");
    store->Save();
  }
}

}  // namespace kivo
