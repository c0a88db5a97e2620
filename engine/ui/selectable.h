#pragma once
// The base of every control: whether it can be used, and the colour feedback of its target
// graphic for the normal, highlighted, pressed, selected and disabled states.
#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/style.h"

namespace kivo::ui {

struct ColorBlock {
  StyleColor normalColor{1, 1, 1, 1};
  StyleColor highlightedColor{0.96f, 0.96f, 0.96f, 1};
  StyleColor pressedColor{0.78f, 0.78f, 0.78f, 1};
  StyleColor selectedColor{0.96f, 0.96f, 0.96f, 1};
  StyleColor disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of real time

  template <class V>
  void Fields(V& v) {
    v.Field("normalColor", normalColor);
    v.Field("highlightedColor", highlightedColor);
    v.Field("pressedColor", pressedColor);
    v.Field("selectedColor", selectedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("colorMultiplier", colorMultiplier);
    v.Field("fadeDuration", fadeDuration);
  }
};

class Selectable : public Component, public PointerHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  void SetInteractable(bool value) { interactable = value; }
  // interactable, and no canvas group above turns presses off.
  bool IsInteractable() const;
  State CurrentState() const;
  bool IsPressed() const { return pressed_; }
  bool IsSelected() const { return selected_; }

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  // Focus from the event system (tap on it, Tab, or code).
  virtual void OnSelect();
  virtual void OnDeselect();
  // Takes focus for this control through its world's event system.
  void Select();

 protected:
  template <class V>
  void SelectableFields(V& v) {
    v.Field("interactable", interactable);
    v.Field("transition", transition);
    v.Field("colors", colors);
    v.Field("targetGraphic", targetGraphic);
    v.Op("SetInteractable", &Selectable::SetInteractable);
    v.Op("Select", &Selectable::Select);
  }
  // Applies the state colour; instant skips the fade.
  void ApplyState(bool instant);

 private:
  bool pressed_ = false;
  bool selected_ = false;
  mutable CanvasGroupsAbove groups_;
  kivo::Color from_{1, 1, 1, 1}, to_{1, 1, 1, 1};
  float fadeLeft_ = 0;
  bool haveTarget_ = false;
};

KIVO_ENUM_NAMES(Selectable::Transition, None, ColorTint)

}  // namespace kivo::ui
