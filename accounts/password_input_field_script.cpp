#include "accounts/password_input_field_script.h"

#include "core/ui_manager.h"
#include "engine/runtime/registry.h"
#include "engine/ui/input_field.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PasswordInputFieldScript)

void PasswordInputFieldScript::Start() {
  ui_.Reset(UiManager::instance);
}

void PasswordInputFieldScript::ShowPass() {
  isShown = !isShown;
  if (active) active->SetActive(isShown);
  if (hidden) hidden->SetActive(!isShown);
  // The screen manager of this screen, or of a later one when this one was reopened.
  UiManager* ui = ui_ ? ui_.Get() : UiManager::instance;
  if (ui) ui->ShowPassword(isShown, myPassField.Get());
}

}  // namespace kivo
