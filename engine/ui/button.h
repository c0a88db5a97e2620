#pragma once
// A pressable control: a press and a release over it, without a drag in between, is a click.
#include "engine/runtime/event.h"
#include "engine/ui/selectable.h"

namespace kivo::ui {

class Button : public Selectable {
  KIVO_COMPONENT(Button)
 public:
  Event<> onClick;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v.Field("onClick", onClick);
    v.Op("Press", &Button::Press);
  }
  void OnPointerClick(const PointerEventData& e) override;
  // Clicks from code, when interactable.
  void Press();
};

}  // namespace kivo::ui
