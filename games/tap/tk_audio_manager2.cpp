/*
 * Plays the tap game's music and effects through three audio sources, governed by switches kept in
 * the local store. Update watches the active scene and starts or stops the theme when the kind of
 * screen changes. A toggle writes the store first and then calls ApplySwitches, which carries the
 * stored values to the volumes and to vibrationMuted. The store is the source of truth, so the
 * play methods ask SwitchOn again at the moment of playing.
 */
#include "games/tap/tk_audio_manager2.h"

#include "core/scene_names.h"
#include "core/store_keys.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKAudioManager2)

namespace {
void Store(std::string_view key, bool on) {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(key, on ? 1 : 0);
    store->Save();
  }
}
}  // namespace

bool TKAudioManager2::SwitchOn(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  // With no store at all a switch also reads as on, and Store then writes nothing, so a toggle
  // leaves it on.
  return !store || !store->HasKey(key) || store->GetInt(key) != 0;
}

void TKAudioManager2::Vibrate(int milliseconds, int amplitude) {
  if (SwitchOn(keys::kVibrationToggle)) Platform::vibration().Vibrate(milliseconds, amplitude);
}

void TKAudioManager2::Awake() {
  if (!ClaimInstance()) return;
  ApplySwitches();
}

void TKAudioManager2::Update() {
  // A copy that did not claim the instance must not drive the music as well.
  if (instance != this || !musicSource) return;
  // The player outlives the tap screens: the theme plays on them only.
  const std::string& scene = world().activeSceneName();
  const bool tapScreen = scene == scenes::kTikko || scene == scenes::kTikkoLobby;
  // Acts on a change only: moving between the lobby and the machine keeps the theme running
  // instead of restarting it.
  if (tapScreen == themePlaying_) return;
  themePlaying_ = tapScreen;
  if (tapScreen) {
    // The switches may have changed on another screen since.
    ApplySwitches();
    PlayMusic("Theme");
  } else {
    musicSource->Stop();
  }
}

void TKAudioManager2::ApplySwitches() {
  const float sfx = SwitchOn(keys::kSfxToggle) ? 1.0f : 0.0f;
  if (sfxSource) sfxSource->SetVolume(sfx);
  if (tapSource) tapSource->SetVolume(sfx);
  // Music that is off keeps running at volume 0, so switching it on again needs no new Play.
  if (musicSource) musicSource->SetVolume(SwitchOn(keys::kMusicToggle) ? 1.0f : 0.0f);
  vibrationMuted = !SwitchOn(keys::kVibrationToggle);
}

const sound* TKAudioManager2::Find(const std::vector<sound>& list, const std::string& name) const {
  for (const sound& s : list)
    if (s.name == name) return &s;
  log::Warning("sound not found");
  return nullptr;
}

void TKAudioManager2::PlayMusic(const std::string& name) {
  const sound* s = Find(musicSounds, name);
  if (!s || !musicSource) return;
  musicSource->clip = s->clip;
  musicSource->loop = true;
  musicSource->Play();
}

void TKAudioManager2::PlaySFX(const std::string& name) {
  const sound* s = Find(sfxSounds, name);
  if (!s || !sfxSource || !SwitchOn(keys::kSfxToggle)) return;
  sfxSource->PlayOneShot(s->clip);
}

void TKAudioManager2::PlayTapTapSFX() {
  // Calls repeated during a spree leave a running loop alone, which would otherwise start over
  // each time.
  if (!tapSource || tapSource->isPlaying() || !SwitchOn(keys::kSfxToggle)) return;
  const sound* s = Find(sfxSounds, "TapTap");
  if (!s) return;
  tapSource->clip = s->clip;
  tapSource->loop = true;
  tapSource->Play();
}

void TKAudioManager2::StopTapTapSFX() {
  if (tapSource) tapSource->Stop();
}

void TKAudioManager2::ToggleSfxMixer() {
  Store(keys::kSfxToggle, !SwitchOn(keys::kSfxToggle));
  ApplySwitches();
}

void TKAudioManager2::ToggleMusicMixer() {
  Store(keys::kMusicToggle, !SwitchOn(keys::kMusicToggle));
  ApplySwitches();
}

void TKAudioManager2::ToggleVibration() {
  Store(keys::kVibrationToggle, !SwitchOn(keys::kVibrationToggle));
  ApplySwitches();
}

}  // namespace kivo
