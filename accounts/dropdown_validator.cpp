/*
 * Takes the drop-down list on its own object when the layout names none, and returns the list to
 * its placeholder when disabled.
 */
#include "accounts/dropdown_validator.h"

#include "engine/runtime/registry.h"
#include "engine/ui/dropdown.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(DropdownValidator)

std::string DropdownValidator::DidLoadLayout() {
  if (!myDropdown) myDropdown.Reset(object().GetComponent<ui::Dropdown>());
  if (!myDropdown) return "myDropdown: a drop-down list is required (or one on this object)";
  return {};
}

void DropdownValidator::ValidateDropdown() {
  // A missing list counts as not chosen.
  isValid = myDropdown && myDropdown->value() != 0;
  if (errorText) errorText->SetActive(!isValid);
}

void DropdownValidator::OnDisable() {
  if (myDropdown) myDropdown->SetValueWithoutNotify(0);
}

}  // namespace kivo
