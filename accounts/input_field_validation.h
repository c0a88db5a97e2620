#pragma once
// The validator of one form field: knows the field's kind, judges its text by that kind's
// rule, shows and hides the field's message objects, and asks the backend whether an e-mail
// address, a nickname or a referral code is already known. `validate` is the field's
// validity, read by the forms and the sign-in manager.
//
// Rules: e-mail and password by pattern (whole text); nickname: not empty, no space, more
// than 2 characters; phone number: exactly 8 characters starting with 2, 4, 5 or 9; full
// name: more than 2 characters once trimmed. An empty text is never judged: it shows the
// "required" message and leaves `validate` as it was.
//
// Layout: on the field's object, {"type": "InputFieldValidation", "myInputFieldType": "email",
// "inputField": "@.#InputField", "errorText": "@../EmailError", ...}; the field's events
// bind "Validate", "SetFieldInfo", "OnValueChanged", "OnEndEdit", "CheckReferallCodeExistence".
#include <string>
#include <string_view>

#include "accounts/input_field_types.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Button;
class InputField;
class Label;
}  // namespace ui

class AuthManager;

class InputFieldValidation : public Component {
  KIVO_COMPONENT(InputFieldValidation)
 public:
  static constexpr std::string_view emailPattern =
      R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)";
  static constexpr std::string_view passwordPattern = R"(^(?=.*[a-zA-Z])(?=.*\d).{8,}$)";

  InputFieldTypes myInputFieldType = InputFieldTypes::none;
  Ref<ui::InputField> inputField;
  Ref<Object> errorText;
  // The password rule message of a password field; "no spaces" for a nickname field.
  Ref<Object> errorTextPassword;
  Ref<Object> emptyErrorText;
  Ref<Object> alreadyExistsText;
  std::string errorString;
  Ref<Object> signUpPanel, firstPanel, secondPanel;
  Ref<ui::Button> continueButton;
  Ref<ui::Label> nicknameText;
  bool validate = false;
  Ref<AuthManager> myAuthManager;
  std::string previousText, currentText;

  template <class V>
  void Fields(V& v) {
    v.Field("myInputFieldType", myInputFieldType);
    v.Field("inputField", inputField);
    v.Field("errorText", errorText);
    v.Field("errorTextPassword", errorTextPassword);
    v.Field("emptyErrorText", emptyErrorText);
    v.Field("alreadyExistsText", alreadyExistsText);
    v.Field("errorString", errorString);
    v.Field("signUpPanel", signUpPanel);
    v.Field("firstPanel", firstPanel);
    v.Field("secondPanel", secondPanel);
    v.Field("continueButton", continueButton);
    v.Field("nicknameText", nicknameText);
    v.Field("myAuthManager", myAuthManager);
    v.Op("Validate", &InputFieldValidation::Validate);
    v.Op("SetFieldInfo", &InputFieldValidation::SetFieldInfo);
    v.Op("CheckReferallCodeExistence", &InputFieldValidation::CheckReferallCodeExistence);
    v.Op("OnValueChanged", &InputFieldValidation::OnValueChanged);
    v.Op("OnEndEdit", &InputFieldValidation::OnEndEdit);
    v.Op("OnMobileInput", &InputFieldValidation::OnMobileInput);
    v.Op("ShowErrorText", &InputFieldValidation::ShowErrorText);
    v.Op("HideErrorText", &InputFieldValidation::HideErrorText);
  }
  std::string DidLoadLayout() override;
  void Update() override;
  void OnDisable() override;

  // The immediate check, with its messages.
  void Validate();
  // The form pass for this field, including the backend checks; ends when they are handled.
  Task<> ValidateFirstForm();

  bool ValidateEmail() const { return EmailRule(Text()); }
  bool ValidatePassword() const { return PasswordRule(Text()); }
  bool ValidateNickname() const { return NicknameRule(Text()); }
  bool ValidatePhoneNumber() const { return PhoneNumberRule(Text()); }
  bool ValidateFullName() const { return FullNameRule(Text()); }
  bool CheckEmptyFields() const { return !Text().empty(); }

  // Backend checks. The e-mail check is posted when the text is not empty; the nickname
  // check when the field is already valid; an empty referral code is valid without asking.
  void checkEmailExistence();
  void checkNicknameExistence();
  void CheckReferallCodeExistence();

  void ShowErrorText();
  void HideErrorText();
  // When the field is entered: a password field shows its rule as a hint.
  void SetFieldInfo();

  void OnValueChanged();
  void OnMobileInput();
  void OnEndEdit();

  // The answers of the backend checks.
  void HandleEmailCheck(const std::string& answer, bool succeeded);
  void HandleNicknameCheck(const std::string& answer);
  void HandleReferralCodeCheck(const std::string& answer);

  // The rules on a text.
  static bool EmailRule(std::string_view text);
  static bool PasswordRule(std::string_view text);
  static bool NicknameRule(std::string_view text);
  static bool PhoneNumberRule(std::string_view text);
  static bool FullNameRule(std::string_view text);
  static bool MatchesWhole(std::string_view text, std::string_view pattern);
  // ASCII letters in lower case; other bytes unchanged.
  static std::string Lower(std::string_view text);

  std::string Text() const;
  // The last e-mail check found an account that is not verified yet and sent it to
  // verification.
  bool sentToVerification() const { return sentToVerification_; }

 private:
  bool sentToVerification_ = false;
  Task<> PostEmailCheck();
  Task<> PostNicknameCheck();
  Task<> PostReferralCodeCheck();
};

}  // namespace kivo
