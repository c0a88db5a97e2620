#pragma once
// A drop-down list whose option 0 is the placeholder: a choice must be made.
//
// Layout: {"type": "DropdownValidator", "myDropdown": "@.#Dropdown", "errorText": "@../Error"}.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Dropdown;
}

class DropdownValidator : public Component {
  KIVO_COMPONENT(DropdownValidator)
 public:
  Ref<ui::Dropdown> myDropdown;
  Ref<Object> errorText;
  bool isValid = false;

  template <class V>
  void Fields(V& v) {
    v.Field("myDropdown", myDropdown);
    v.Field("errorText", errorText);
    v.Op("ValidateDropdown", &DropdownValidator::ValidateDropdown);
  }
  std::string DidLoadLayout() override;
  void OnDisable() override;

  // The error shows, and the choice is invalid, exactly when the placeholder is chosen.
  void ValidateDropdown();
};

}  // namespace kivo
