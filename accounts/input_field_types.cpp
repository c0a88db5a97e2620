/*
 * Maps each field kind to a string literal, so the returned view stays valid for the whole run.
 */
#include "accounts/input_field_types.h"

namespace kivo {

std::string_view InputFieldTypeName(InputFieldTypes type) {
  switch (type) {
    case InputFieldTypes::none:
      return "none";
    case InputFieldTypes::email:
      return "email";
    case InputFieldTypes::password:
      return "password";
    case InputFieldTypes::nickname:
      return "nickname";
    case InputFieldTypes::phoneNumber:
      return "phoneNumber";
    case InputFieldTypes::fullName:
      return "fullName";
  }
  // Reached only by a value cast from outside the named kinds.
  return "unknown";
}

}  // namespace kivo
