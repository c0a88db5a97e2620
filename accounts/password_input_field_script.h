#pragma once
// The show/hide eye of a password field: each press toggles whether the field shows its
// characters, swaps the two eye icons and has the screen manager redraw the field.
//
// Layout: the template PasswordEye (a Button whose onClick binds "ShowPass", and the two
// icons), placed inside the field with {"type": "PasswordInputFieldScript",
// "myPassField": "@..#InputField"}.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class InputField;
}  // namespace ui

class UiManager;

class PasswordInputFieldScript : public Component {
  KIVO_COMPONENT(PasswordInputFieldScript)
 public:
  Ref<ui::InputField> myPassField;
  Ref<Object> hidden;  // the icon while the characters are masked
  Ref<Object> active;  // the icon while they show
  bool isShown = false;

  template <class V>
  void Fields(V& v) {
    v.Field("myPassField", myPassField);
    v.Field("hidden", hidden);
    v.Field("active", active);
    v.Op("ShowPass", &PasswordInputFieldScript::ShowPass);
  }
  void Start() override;
  void ShowPass();

 private:
  Ref<UiManager> ui_;
};

}  // namespace kivo
