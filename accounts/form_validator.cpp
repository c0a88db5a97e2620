/*
 * Runs the checks of a form's fields one after another and acts on the combined result. The
 * sign-up and sign-in buttons first take a hold on a request channel and return if it is taken.
 * The sign-up ones give ValidateFormPass a callback that runs only when the pass succeeds and
 * carries the hold, so the channel stays taken while fields wait for the backend. Sign-in waits
 * for the pass and then reads lastPassValid_, because it must also act on a failure.
 */
#include "accounts/form_validator.h"

#include "accounts/auth_manager.h"
#include "accounts/dropdown_validator.h"
#include "accounts/input_field_validation.h"
#include "core/ui_manager.h"
#include "engine/runtime/registry.h"
#include "engine/ui/input_field.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FormValidator)

UiManager* FormValidator::Ui() const {
  // May still be null, so the callers test the result.
  return myUiManager ? myUiManager.Get() : UiManager::instance;
}

Task<> FormValidator::ValidateFormPass(std::function<void()> onValidationComplete) {
  bool valid = true;
  // A copy: a field may close its screen while the pass waits for the backend.
  std::vector<Ref<InputFieldValidation>> fields = inputFieldValidations;
  for (auto& field : fields) {
    if (!field) continue;
    co_await field->ValidateFirstForm();
    // Tested again after the wait: a field that is gone by now does not fail the pass.
    if (field && !field->validate) valid = false;
  }
  // A repeated password that differs would lose the account to a typing slip.
  if (confirmPassword) {
    const InputFieldValidation* password = nullptr;
    // With several password fields the last one counts; with none the repeated password cannot
    // match and the pass fails.
    for (auto& field : inputFieldValidations)
      if (field && field->myInputFieldType == InputFieldTypes::password) password = field.Get();
    const bool same = password && password->Text() == confirmPassword->text();
    if (confirmMismatchText) confirmMismatchText->SetActive(!same);
    if (!same) valid = false;
  }
  lastPassValid_ = valid;
  if (valid && onValidationComplete) onValidationComplete();
}

void FormValidator::OnNextButtonClick() {
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignUpStep);
  if (!taken) return;
  StartTask(ValidateFormPass([this, hold = *taken] {
    if (UiManager* ui = Ui())
      ui->SetSignupProgress(ui->signupContainer1.Get(), ui->signupContainer2.Get());
  }));
}

void FormValidator::OnContinueButtonClick() {
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignUpStep);
  if (!taken) return;
  StartTask(ValidateFormPass([this, hold = *taken] {
    if (UiManager* ui = Ui())
      ui->SetSignupProgress(ui->signupContainer2.Get(), ui->signupContainer3.Get());
  }));
}

void FormValidator::OnSignupButtonClick() {
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignUpStep);
  if (!taken) return;
  // This step only runs the checks; the empty callback is there to carry the hold.
  StartTask(ValidateFormPass([hold = *taken] {}));
}

void FormValidator::FinishSignUp() {
  // The pass's backend checks and the sign-up itself are one request as the player sees it.
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignUp);
  if (!taken) return;
  StartTask(ValidateFormPass([this, hold = *taken] {
    // The hold passes on to the sign-up, so no gap opens between the checks and the request.
    if (myAuthManager) myAuthManager->SignUpWith(hold);
  }));
}

void FormValidator::OnSignInButtonClick() {
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignIn);
  if (!taken) return;
  StartTask(SignInPass(std::move(*taken)));
}

Task<> FormValidator::SignInPass(RequestGuard::Hold hold) {
  co_await ValidateFormPass(nullptr);
  // A field that went to verification ends the attempt here, with neither a login nor an error
  // message.
  for (auto& field : inputFieldValidations)
    if (field && field->sentToVerification()) co_return;
  if (lastPassValid_) {
    if (myAuthManager) myAuthManager->LoginWith(std::move(hold));
  } else if (UiManager* ui = Ui()) {
    ui->SetLoginErrorMessage();
  }
}

void FormValidator::GoLogin() {
  if (UiManager* ui = Ui())
    ui->SetSignupProgress(ui->signupContainer.Get(), ui->loginContainer.Get());
}

void FormValidator::ValidateDropDowns() {
  for (auto& d : myDropDowns)
    if (d) d->ValidateDropdown();
}

}  // namespace kivo
