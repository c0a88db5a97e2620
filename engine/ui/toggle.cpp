/*
 * Holds on/off state and keeps the members of a group exclusive. The setters meet in Toggle::Set,
 * which may refuse to turn off a group's last toggle; after turning one on it calls
 * NotifyToggleOn, which calls Set(false) on the others. Toggles join a group in OnEnable or
 * SetGroup and leave in OnDisable, with registeredIn_ recording where they are registered.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/runtime/registry.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Toggle)
KIVO_REGISTER_COMPONENT(ToggleGroup)

// ---- ToggleGroup ----

void ToggleGroup::Start() {
  EnsureValidState();
}

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_)
    if (r == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // Loops over a copy because Set can invoke listeners, and one that enables or disables a toggle
  // would change toggles_ during the loop.
  auto members = toggles_;
  for (auto& r : members)
    if (r && r.Get() != on && r->isOn()) r->Set(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](auto& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.Get());
  return out;
}

void ToggleGroup::SetAllTogglesOff() {
  bool keep = allowSwitchOff;
  // Set would refuse to turn off the last toggle, so the rule is lifted for the loop and then
  // restored; the group may end with none on.
  allowSwitchOff = true;
  auto members = toggles_;
  for (auto& r : members)
    if (r) r->SetIsOn(false);
  allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
  auto on = ActiveToggles();
  if (!allowSwitchOff && on.empty()) {
    for (auto& r : toggles_)
      if (r) {
        r->SetIsOn(true);
        return;
      }
  }
  // The earliest registered of the toggles that are on wins.
  if (on.size() > 1) NotifyToggleOn(on.front());
}

// ---- Toggle ----

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetGroup(group.Get());
  UpdateGraphic();
}

void Toggle::OnDisable() {
  if (registeredIn_) registeredIn_->Unregister(this);
  registeredIn_ = nullptr;
  Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (registeredIn_ && registeredIn_ != g) registeredIn_->Unregister(this);
  group.Reset(g);
  registeredIn_ = g;
  if (g) {
    // Register before notifying: the others may turn off only because this toggle already counts
    // among the active ones. The newcomer wins, and the others change without events.
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this, false);
  }
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group.Get();
  // The last toggle on in a group that keeps one on stays on.
  if (!on && g && !g->allowSwitchOff && registeredIn_ == g && g->ActiveToggles().size() <= 1)
    return;
  // Stored before the group is told, so ActiveToggles counts two and the old toggle may turn off;
  // with the order swapped it would count one and refuse.
  isOn_ = on;
  UpdateGraphic();
  if (on && g) g->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

}  // namespace kivo::ui
