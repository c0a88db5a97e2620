/*
 * Checks a form's e-mail and password fields, with InputFieldValidation matching the whole text
 * against a pattern for each. CheckEmail shows its result on the field itself, while
 * ValidatePassword leaves the field alone and returns the result.
 */
#include "accounts/data_validation.h"

#include "accounts/input_field_validation.h"
#include "engine/runtime/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(DataValidation)

bool DataValidation::EmailRule(std::string_view text) {
  return InputFieldValidation::MatchesWhole(text, emailPattern);
}

bool DataValidation::PasswordRule(std::string_view text) {
  return InputFieldValidation::MatchesWhole(text, passwordPattern);
}

void DataValidation::CheckEmail() {
  ui::InputField* field = emailInputField.Get();
  if (!field) return;
  if (EmailRule(field->text())) {
    if (auto* background = field->object().GetComponent<ui::Image>())
      background->color = kivo::Color{1, 1, 1, 1};
  } else {
    field->caretColor = kivo::Color{1, 0, 0, 1};
  }
}

bool DataValidation::ValidatePassword() const {
  // An unset field counts as invalid, so a missing reference cannot pass for a good password.
  return passwordInputField && PasswordRule(passwordInputField->text());
}

}  // namespace kivo
