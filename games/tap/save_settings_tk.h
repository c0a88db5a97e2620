#pragma once
// The tap game's settings panel (`SaveSettingsTK`): when its screen starts the music, effects
// and vibration toggles show the stored switches ("musicToggle", "sfxToggle": absent or 1 on,
// 0 off; "vibrationToggle": 0 off, absent or 1 on, any other value left as it is) and the
// sound player's channels follow them. A toggle's change stores its switch as 1 or 0.
//
// Layout: {"type": "SaveSettingsTK", "musicToggle": "@.../Music#Toggle",
//          "sfxToggle": "@.../Effects#Toggle", "vibrationToggle": "@.../Vibration#Toggle"}
// with each toggle's onValueChanged bound to SetMusic, SetSfx or SetVibration.
#include <optional>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/ui/toggle.h"

namespace kivo {

class SaveSettingsTK : public Component {
  KIVO_COMPONENT(SaveSettingsTK)
 public:
  Ref<ui::Toggle> musicToggle;
  Ref<ui::Toggle> sfxToggle;
  Ref<ui::Toggle> vibrationToggle;

  template <class V>
  void Fields(V& v) {
    v.Field("musicToggle", musicToggle);
    v.Field("sfxToggle", sfxToggle);
    v.Field("vibrationToggle", vibrationToggle);
    v.Op("SetMusic", &SaveSettingsTK::SetMusic);
    v.Op("SetSfx", &SaveSettingsTK::SetSfx);
    v.Op("SetVibration", &SaveSettingsTK::SetVibration);
  }
  void Start() override;

  void SetMusic(bool on);
  void SetSfx(bool on);
  void SetVibration(bool on);
  // What the stored switch under KEY restores: on, off, or none (left as it is). Sound switches
  // read any value but 0 as on; vibration reads only 0 and 1.
  static std::optional<bool> Restored(std::string_view key);
};

}  // namespace kivo
