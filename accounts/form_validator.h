#pragma once
// A form: its field validators in order, judged one after another (waiting for each
// backend check), and its drop-down lists. The form moves on only when every field is valid.
//
// Layout: {"type": "FormValidator", "inputFieldValidations": ["@...#InputFieldValidation"],
// "myDropDowns": [...], "myUiManager": "@...#UiManager", "myAuthManager": "@...#AuthManager"};
// buttons bind "OnNextButtonClick", "OnContinueButtonClick", "OnSignupButtonClick", "FinishSignUp",
// "OnSignInButtonClick", "GoLogin", "ValidateDropDowns". A form with a password to repeat
// names the repeating field ("confirmPassword") and its message ("confirmMismatchText"): the
// pass fails while the two texts differ.
#include <functional>
#include <vector>

#include "core/request_guard.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

class AuthManager;
class DropdownValidator;
class InputFieldValidation;
class UiManager;
namespace ui {
class InputField;
}  // namespace ui

class FormValidator : public Component {
  KIVO_COMPONENT(FormValidator)
 public:
  std::vector<Ref<InputFieldValidation>> inputFieldValidations;
  std::vector<Ref<DropdownValidator>> myDropDowns;
  Ref<UiManager> myUiManager;
  Ref<AuthManager> myAuthManager;
  Ref<ui::InputField> confirmPassword;
  Ref<Object> confirmMismatchText;

  template <class V>
  void Fields(V& v) {
    v.Field("inputFieldValidations", inputFieldValidations);
    v.Field("myDropDowns", myDropDowns);
    v.Field("myUiManager", myUiManager);
    v.Field("myAuthManager", myAuthManager);
    v.Field("confirmPassword", confirmPassword);
    v.Field("confirmMismatchText", confirmMismatchText);
    v.Op("OnNextButtonClick", &FormValidator::OnNextButtonClick);
    v.Op("OnContinueButtonClick", &FormValidator::OnContinueButtonClick);
    v.Op("OnSignupButtonClick", &FormValidator::OnSignupButtonClick);
    v.Op("FinishSignUp", &FormValidator::FinishSignUp);
    v.Op("OnSignInButtonClick", &FormValidator::OnSignInButtonClick);
    v.Op("GoLogin", &FormValidator::GoLogin);
    v.Op("ValidateDropDowns", &FormValidator::ValidateDropDowns);
  }

  // Form pass, then the first sign-up step gives way to the second.
  void OnNextButtonClick();
  // Form pass, then the second sign-up step gives way to the third.
  void OnContinueButtonClick();
  // Form pass with no follow-up: the messages show.
  void OnSignupButtonClick();
  // Form pass, then the sign-up request.
  void FinishSignUp();
  // The sign-in form: the e-mail check runs first; an account that is not verified yet goes
  // to verification instead of signing in.
  void OnSignInButtonClick();
  void GoLogin();
  void ValidateDropDowns();

  // Visits every field (also after a failure); runs onValidationComplete when all are valid.
  Task<> ValidateFormPass(std::function<void()> onValidationComplete);
  // The outcome of the last finished pass.
  bool lastPassValid() const { return lastPassValid_; }

 private:
  UiManager* Ui() const;
  Task<> SignInPass(RequestGuard::Hold hold);
  bool lastPassValid_ = false;
};

}  // namespace kivo
