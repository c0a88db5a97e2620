#pragma once
// An on/off control. In a group, turning one toggle on turns the others off; a group that
// does not allow switching off keeps one toggle on.
#include <vector>

#include "engine/runtime/event.h"
#include "engine/ui/selectable.h"

namespace kivo::ui {

class Toggle;

class ToggleGroup : public Component {
  KIVO_COMPONENT(ToggleGroup)
 public:
  bool allowSwitchOff = false;
  template <class V>
  void Fields(V& v) {
    v.Field("allowSwitchOff", allowSwitchOff);
    v.Op("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
  }
  void Start() override;

  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  // Called when a member turns on: the others turn off.
  void NotifyToggleOn(Toggle* toggle, bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff();
  // Keeps exactly one member on when switching off is not allowed.
  void EnsureValidState();

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable {
  KIVO_COMPONENT(Toggle)
 public:
  Ref<Graphic> graphic;  // shown while on (a check mark)
  Ref<ToggleGroup> group;
  Event<bool> onValueChanged;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v.Field("isOn", isOn_);
    v.Field("graphic", graphic);
    v.Field("group", group);
    v.Field("onValueChanged", onValueChanged);
    v.Op("SetIsOn", &Toggle::SetIsOn);
  }
  void OnEnable() override;
  void OnDisable() override;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  // For values set from backend data: no onValueChanged.
  void SetIsOnWithoutNotify(bool on);
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(const PointerEventData& e) override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = true;
  ToggleGroup* registeredIn_ = nullptr;
  friend class ToggleGroup;
};

}  // namespace kivo::ui
