#include "games/quiz/sound_manager_brainko.h"

#include "core/store_keys.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SoundManagerBrainko)

namespace {

bool Toggle(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return !store || !store->HasKey(key) || store->GetInt(key) != 0;
}

void Store(std::string_view key, bool on) {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(key, on ? 1 : 0);
    store->Save();
  }
}

}  // namespace

void SoundManagerBrainko::Awake() {
  if (!ClaimInstance()) return;
  ApplyToggles();
}

bool SoundManagerBrainko::EffectsOn() {
  return Toggle(keys::kSfxToggle);
}

bool SoundManagerBrainko::VibrationOn() {
  return Toggle(keys::kVibrationToggle);
}

void SoundManagerBrainko::Vibrate(int milliseconds, int amplitude) {
  if (VibrationOn()) Platform::vibration().Vibrate(milliseconds, amplitude);
}

void SoundManagerBrainko::ToggleVibration(bool on) {
  Store(keys::kVibrationToggle, on);
}

void SoundManagerBrainko::ApplyToggles() {
  const float sfx = EffectsOn() ? 1.0f : 0.0f;
  if (SfxAudioSource) SfxAudioSource->SetVolume(sfx);
  if (Sfx2AudioSource) Sfx2AudioSource->SetVolume(sfx);
  if (BgMusicAudioSource) BgMusicAudioSource->SetVolume(Toggle(keys::kMusicToggle) ? 1.0f : 0.0f);
}

void SoundManagerBrainko::Play(const AudioClipRef& clip) {
  if (!SfxAudioSource || !clip || !EffectsOn()) return;
  SfxAudioSource->PlayOneShot(clip);
}

void SoundManagerBrainko::PlayScoreSound() {
  // The score plays on the second channel, and obeys the effects switch like the others.
  if (!Sfx2AudioSource || !scoreClip || !EffectsOn()) return;
  Sfx2AudioSource->PlayOneShot(scoreClip);
  log::Info("played scoreClipClip");
}

void SoundManagerBrainko::StopSfxSound() {
  if (SfxAudioSource) SfxAudioSource->Stop();
  if (Sfx2AudioSource) Sfx2AudioSource->Stop();
}

void SoundManagerBrainko::StopAllSounds() {
  StopSfxSound();
  if (BgMusicAudioSource) BgMusicAudioSource->Stop();
}

void SoundManagerBrainko::ToggleSfxMixer(bool on) {
  Store(keys::kSfxToggle, on);
  ApplyToggles();
}

void SoundManagerBrainko::ToggleMusicMixer(bool on) {
  Store(keys::kMusicToggle, on);
  ApplyToggles();
}

void SoundManagerBrainko::MuteEverything() {
  ToggleMusicMixer(false);
  ToggleSfxMixer(false);
}

void SoundManagerBrainko::UnMuteEverything() {
  ToggleMusicMixer(true);
  ToggleSfxMixer(true);
}

}  // namespace kivo
