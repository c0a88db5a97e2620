#pragma once
// The tap game's sound player, one for the run (`TKAudioManager2`): the "Theme" music while a
// tap screen shows, named effects, the looping tap sound of a spree, and the switches stored under
// "musicToggle", "sfxToggle" and "vibrationToggle". An absent switch reads as on, as in every
// other game.
//
// Layout: {"type": "TKAudioManager2", "musicSource": "@./Music#AudioSource",
//          "sfxSource": "@./Sfx#AudioSource",
//          "musicSounds": [{"name": "Theme", "clip": "audio/tikko_theme.wav"}],
//          "sfxSounds": [{"name": "TapTap", "clip": "audio/tikko_tap.wav"}, ...]}
#include <string>
#include <vector>

#include "core/sign_out.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/world.h"

namespace kivo {

struct sound {
  std::string name;
  AudioClipRef clip;
  template <class V>
  void Fields(V& v) {
    v.Field("name", name);
    v.Field("clip", clip);
  }
};

class TKAudioManager2 : public EndsAtSignOut, public SingleInstance<TKAudioManager2> {
  KIVO_COMPONENT(TKAudioManager2)
 public:
  Ref<AudioSource> musicSource;
  Ref<AudioSource> sfxSource;
  // The effects channel the spree's tap loop plays on, apart from the one-shot effects.
  Ref<AudioSource> tapSource;
  std::vector<sound> musicSounds;
  std::vector<sound> sfxSounds;
  bool vibrationMuted = false;

  template <class V>
  void Fields(V& v) {
    v.Field("musicSource", musicSource);
    v.Field("sfxSource", sfxSource);
    v.Field("tapSource", tapSource);
    v.Field("musicSounds", musicSounds);
    v.Field("sfxSounds", sfxSounds);
    v.Op("PlayMusic", &TKAudioManager2::PlayMusic);
    v.Op("PlaySFX", &TKAudioManager2::PlaySFX);
    v.Op("ToggleSfxMixer", &TKAudioManager2::ToggleSfxMixer);
    v.Op("ToggleMusicMixer", &TKAudioManager2::ToggleMusicMixer);
    v.Op("ToggleVibration", &TKAudioManager2::ToggleVibration);
  }
  void Awake() override;
  void Update() override;

  void PlayMusic(const std::string& name);
  void PlaySFX(const std::string& name);
  void PlayTapTapSFX();
  void StopTapTapSFX();
  void ToggleSfxMixer();
  void ToggleMusicMixer();
  void ToggleVibration();
  // A switch is on when its key is absent or not 0.
  static bool SwitchOn(std::string_view key);
  // One pulse of the device's vibration, unless the player switched vibration off.
  static void Vibrate(int milliseconds, int amplitude);
  // The channels' volumes and the vibration follow the stored switches.
  void ApplySwitches();

 private:
  const sound* Find(const std::vector<sound>& list, const std::string& name) const;
  bool themePlaying_ = false;
};

}  // namespace kivo
