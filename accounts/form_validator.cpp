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
  return myUiManager ? myUiManager.Get() : UiManager::instance;
}

Task<> FormValidator::ValidateFormPass(std::function<void()> onValidationComplete) {
  bool valid = true;
  // A copy: a field may close its screen while the pass waits for the backend.
  std::vector<Ref<InputFieldValidation>> fields = inputFieldValidations;
  for (auto& field : fields) {
    if (!field) continue;
    co_await field->ValidateFirstForm();
    if (field && !field->validate) valid = false;
  }
  // A repeated password that differs would lose the account to a typing slip.
  if (confirmPassword) {
    const InputFieldValidation* password = nullptr;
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
  StartTask(ValidateFormPass([this] {
    if (UiManager* ui = Ui())
      ui->SetSignupProgress(ui->signupContainer1.Get(), ui->signupContainer2.Get());
  }));
}

void FormValidator::OnContinueButtonClick() {
  StartTask(ValidateFormPass([this] {
    if (UiManager* ui = Ui())
      ui->SetSignupProgress(ui->signupContainer2.Get(), ui->signupContainer3.Get());
  }));
}

void FormValidator::OnSignupButtonClick() {
  StartTask(ValidateFormPass(nullptr));
}

void FormValidator::FinishSignUp() {
  StartTask(ValidateFormPass([this] {
    if (myAuthManager) myAuthManager->SignUp();
  }));
}

void FormValidator::OnSignInButtonClick() {
  StartTask(SignInPass());
}

Task<> FormValidator::SignInPass() {
  co_await ValidateFormPass(nullptr);
  for (auto& field : inputFieldValidations)
    if (field && field->sentToVerification()) co_return;
  if (lastPassValid_) {
    if (myAuthManager) myAuthManager->Login();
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
