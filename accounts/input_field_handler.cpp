#include "accounts/input_field_handler.h"

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(InputFieldHandler)

void InputFieldHandler::Start() {
  for (size_t i = 0; i < inputFields.size(); ++i) {
    ui::InputField* field = inputFields[i].Get();
    if (!field) continue;
    int id = field->onEndEdit.AddListener([this, i](std::string text) {
      if (IsValid(text) && i + 1 < inputFields.size()) StartTask(FocusNext(i + 1));
    });
    listeners_.emplace_back(Ref<ui::InputField>(field), id);
  }
}

void InputFieldHandler::OnDestroy() {
  for (auto& [field, id] : listeners_)
    if (field) field->onEndEdit.RemoveListener(id);
  listeners_.clear();
}

Task<> InputFieldHandler::FocusNext(size_t index) {
  // The end of an edit comes from inside a focus change: the next field takes the focus a
  // frame later, unless the player has chosen another field meanwhile.
  co_await NextFrame{};
  auto* events = ui::EventSystem::Of(world());
  if (events && events->selected()) co_return;
  if (ui::InputField* next = inputFields[index].Get()) next->ActivateInputField();
}

void InputFieldHandler::ResetInputFields() {
  for (auto& field : inputFields)
    if (field) field->SetText("");
}

}  // namespace kivo
