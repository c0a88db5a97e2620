#pragma once
// An older e-mail and password checker with a stricter password rule: a lower-case letter,
// an upper-case letter and a digit, at least 8 characters.
//
// Layout: {"type": "DataValidation", "emailInputField": "@...", "passwordInputField": "@..."}.
#include <string_view>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class InputField;
}

class DataValidation : public Component {
  KIVO_COMPONENT(DataValidation)
 public:
  static constexpr std::string_view emailPattern =
      R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)";
  static constexpr std::string_view passwordPattern = R"(^(?=.*[a-z])(?=.*[A-Z])(?=.*\d).{8,}$)";

  Ref<ui::InputField> emailInputField;
  Ref<ui::InputField> passwordInputField;

  template <class V>
  void Fields(V& v) {
    v.Field("emailInputField", emailInputField);
    v.Field("passwordInputField", passwordInputField);
    v.Op("CheckEmail", &DataValidation::CheckEmail);
  }

  // A well-formed address turns the field's background white; a wrong one turns its caret
  // (the field's selection marker) red.
  void CheckEmail();
  bool ValidatePassword() const;

  static bool EmailRule(std::string_view text);
  static bool PasswordRule(std::string_view text);
};

}  // namespace kivo
