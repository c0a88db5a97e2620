#pragma once
// The kinds of form field a validator knows; layouts name them ("myInputFieldType": "email").
#include <string_view>

#include "engine/runtime/enum_names.h"

namespace kivo {

enum class InputFieldTypes {
  none = 0,
  email = 1,
  password = 2,
  nickname = 3,
  phoneNumber = 4,
  fullName = 5
};

// The kind's name, for messages ("email", "password" ...).
std::string_view InputFieldTypeName(InputFieldTypes type);

KIVO_ENUM_NAMES(InputFieldTypes, none, email, password, nickname, phoneNumber, fullName)

}  // namespace kivo
