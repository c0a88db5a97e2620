#pragma once
// The platformer's sound: music, effects, the hero's looping channel and the enemies' channel,
// one manager for the whole platformer. It lives across the platformer's scenes and removes
// itself on the main screen and at sign-out.
//
// "musicToggle" and "sfxToggle" read 1 as off; "vibrationToggle" is read as its toggle writes
// it: 1 is off.
#include <string>
#include <vector>

#include "core/sign_out.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

struct sound {
  std::string name;
  AudioClipRef clip;
  template <class V>
  void Fields(V& v) {
    v.Field("name", name);
    v.Field("clip", clip);
  }
};

class ZumboSoundManager : public EndsAtSignOut, public SingleInstance<ZumboSoundManager> {
  KIVO_COMPONENT(ZumboSoundManager)
 public:
  static constexpr float kMusicVolume = 0.3f;

  std::vector<sound> musicSounds;
  std::vector<sound> sfxSounds;
  Ref<AudioSource> musicSource;
  Ref<AudioSource> sfxSource;
  Ref<AudioSource> playerSfxSource;
  Ref<AudioSource> enemySfxSource;
  Ref<Object> musicToggle;
  Ref<Object> sfxToggle;
  Ref<Object> vibrationToggle;

  template <class V>
  void Fields(V& v) {
    v.Field("musicSounds", musicSounds);
    v.Field("sfxSounds", sfxSounds);
    v.Field("musicSource", musicSource);
    v.Field("sfxSource", sfxSource);
    v.Field("playerSfxSource", playerSfxSource);
    v.Field("enemySfxSource", enemySfxSource);
    v.Field("musicToggle", musicToggle);
    v.Field("sfxToggle", sfxToggle);
    v.Field("vibrationToggle", vibrationToggle);
    v.Op("PlayMusic", &ZumboSoundManager::PlayMusic);
    v.Op("PlaySFX", &ZumboSoundManager::PlaySFX);
    v.Op("ToggleSfxMixer", &ZumboSoundManager::ToggleSfxMixer);
    v.Op("ToggleMusicMixer", &ZumboSoundManager::ToggleMusicMixer);
    v.Op("ToggleVibration", &ZumboSoundManager::ToggleVibration);
    v.Op("iconMusicOff", &ZumboSoundManager::iconMusicOff);
    v.Op("iconMusicOn", &ZumboSoundManager::iconMusicOn);
    v.Op("iconSfxOff", &ZumboSoundManager::iconSfxOff);
    v.Op("iconSfxOn", &ZumboSoundManager::iconSfxOn);
    v.Op("iconVibrationOff", &ZumboSoundManager::iconVibrationOff);
    v.Op("iconVibrationOn", &ZumboSoundManager::iconVibrationOn);
    v.Op("destroySoundManager", &ZumboSoundManager::destroySoundManager);
  }

  // The shared manager, or null (a scene without sound, a test).
  static ZumboSoundManager* Get() { return instance; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void PlayMusic(std::string name);
  void PlaySFX(std::string name);
  void PlaySFXPlayer(std::string name);
  void PlaySlideSFX();
  void StopSlideSFX();
  void StopSFX();
  void PlaySFXonUpdate(std::string name);
  void StopSFXonUpdate();
  void StopEnemySFX(std::string name);
  void ToggleSfxMixer();
  void ToggleMusicMixer();
  void ToggleVibration();
  void iconMusicOff();
  void iconMusicOn();
  void iconSfxOff();
  void iconSfxOn();
  void iconVibrationOff();
  void iconVibrationOn();
  void destroySoundManager();

  bool vibrationOn() const { return vibrationOn_; }

 private:
  const sound* FindSound(const std::vector<sound>& list, const std::string& name) const;
  void SetSfxVolume(float volume);
  void SetMusicVolume(float volume);
  static void Show(const Ref<Object>& indicator, bool shown);
  int sceneListener_ = 0;
  bool vibrationOn_ = true;
};

// Hands every button and toggle of a scene a click of the platformer's sound manager.
class ButtonSfx : public Component {
  KIVO_COMPONENT(ButtonSfx)
 public:
  template <class V>
  void Fields(V&) {}
  void Start() override;
};

}  // namespace kivo::zumbo
