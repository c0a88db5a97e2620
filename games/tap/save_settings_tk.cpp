/*
 * Connects three toggles to their stored switches. Start goes from store to toggles through
 * Restored, and the setters go the other way through Store. Both paths end by having the sound
 * player, if there is one, apply the switches.
 */
#include "games/tap/save_settings_tk.h"

#include <string>

#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "games/tap/tk_audio_manager2.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SaveSettingsTK)

namespace {

void Store(std::string_view key, bool on) {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(key, on ? 1 : 0);
    store->Save();
  }
  // Comes after the write, and runs even when there is no store.
  if (TKAudioManager2::instance) TKAudioManager2::instance->ApplySwitches();
}

}  // namespace

std::optional<bool> SaveSettingsTK::Restored(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  // Without a store or a saved value the switch counts as on.
  if (!store || !store->HasKey(key)) return true;
  const int value = store->GetInt(key);
  // A stored 2 gives none for vibration but on for the sound switches.
  if (key == keys::kVibrationToggle.name && value != 0 && value != 1) return std::nullopt;
  return value != 0;
}

void SaveSettingsTK::Start() {
  // The table holds pointers to the Ref fields, so the loop reaches the component's own toggles.
  const std::pair<Ref<ui::Toggle>*, std::string_view> toggles[] = {
      {&musicToggle, keys::kMusicToggle},
      {&sfxToggle, keys::kSfxToggle},
      {&vibrationToggle, keys::kVibrationToggle}};
  std::string restored = "Settings restored:";
  for (auto& [toggle, key] : toggles) {
    std::optional<bool> on = Restored(key);
    // "kept" marks a value that was not restored, whose toggle stays as the layout set it.
    restored += " " + std::string(key) + " " + (on ? (*on ? "on" : "off") : "kept");
    // Shown without a change event: restoring is not the player's choice, nothing is stored.
    if (on && *toggle) (*toggle)->SetIsOnWithoutNotify(*on);
  }
  log::Info(restored);
  if (TKAudioManager2::instance) TKAudioManager2::instance->ApplySwitches();
}

void SaveSettingsTK::SetMusic(bool on) {
  Store(keys::kMusicToggle, on);
}

void SaveSettingsTK::SetSfx(bool on) {
  Store(keys::kSfxToggle, on);
}

void SaveSettingsTK::SetVibration(bool on) {
  Store(keys::kVibrationToggle, on);
}

}  // namespace kivo
