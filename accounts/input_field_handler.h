#pragma once
// Tab order for a form: ending the edit of a field with some text moves the focus to the
// next field.
//
// Layout: {"type": "InputFieldHandler", "inputFields": ["@Email#InputField", ...]}.
#include <string>
#include <vector>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class InputField;
}

class InputFieldHandler : public Component {
  KIVO_COMPONENT(InputFieldHandler)
 public:
  std::vector<Ref<ui::InputField>> inputFields;

  template <class V>
  void Fields(V& v) {
    v.Field("inputFields", inputFields);
    v.Op("ResetInputFields", &InputFieldHandler::ResetInputFields);
  }
  void Start() override;
  void OnDestroy() override;

  void ResetInputFields();
  static bool IsValid(const std::string& input) { return !input.empty(); }

 private:
  Task<> FocusNext(size_t index);
  std::vector<std::pair<Ref<ui::InputField>, int>> listeners_;
};

}  // namespace kivo
