#pragma once
// A form: its field validators in order, judged one after another (waiting for each
// backend check), and its drop-down lists. The form moves on only when every field is valid.
//
// Layout: {"type": "FormValidator", "inputFieldValidations": ["@...#InputFieldValidation"],
// "myDropDowns": [...], "myUiManager": "@...#UiManager", "myAuthManager": "@...#AuthManager"};
// buttons bind "OnNextButtonClick", "OnContinueButtonClick", "OnSignupButtonClick", "FinishSignUp",
// "GoLogin", "ValidateDropDowns".
#include <functional>
#include <vector>

#include "engine/runtime/component.h"

namespace kivo {

class AuthManager;
class DropdownValidator;
class InputFieldValidation;
class UiManager;

class FormValidator : public Component {
  KIVO_COMPONENT(FormValidator)
 public:
  std::vector<Ref<InputFieldValidation>> inputFieldValidations;
  std::vector<Ref<DropdownValidator>> myDropDowns;
  Ref<UiManager> myUiManager;
  Ref<AuthManager> myAuthManager;

  template <class V>
  void Fields(V& v) {
    v.Field("inputFieldValidations", inputFieldValidations);
    v.Field("myDropDowns", myDropDowns);
    v.Field("myUiManager", myUiManager);
    v.Field("myAuthManager", myAuthManager);
    v.Op("OnNextButtonClick", &FormValidator::OnNextButtonClick);
    v.Op("OnContinueButtonClick", &FormValidator::OnContinueButtonClick);
    v.Op("OnSignupButtonClick", &FormValidator::OnSignupButtonClick);
    v.Op("FinishSignUp", &FormValidator::FinishSignUp);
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
  void GoLogin();
  void ValidateDropDowns();

  // Visits every field (also after a failure); runs onValidationComplete when all are valid.
  Task<> ValidateFormPass(std::function<void()> onValidationComplete);
  // The outcome of the last finished pass.
  bool lastPassValid() const { return lastPassValid_; }

 private:
  UiManager* Ui() const;
  bool lastPassValid_ = false;
};

}  // namespace kivo
