#pragma once
// The quiz's sound player, one for the run: the effect channels and the music channel, the
// quiz's clips, and the switches stored under "musicToggle" and "sfxToggle". With effects off
// no effect plays, the score sound on the second channel included. A signed-out player does
// not keep it.
//
// Layout (on a root object of the quiz screens):
//   {"type": "SoundManagerBrainko", "SfxAudioSource": "@.#AudioSource", ...,
//    "correctAnswerClip": "audio/correct_answer.wav", ...}
#include "core/sign_out.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/world.h"

namespace kivo {

class SoundManagerBrainko : public EndsAtSignOut, public SingleInstance<SoundManagerBrainko> {
  KIVO_COMPONENT(SoundManagerBrainko)
 public:
  Ref<AudioSource> SfxAudioSource;
  Ref<AudioSource> Sfx2AudioSource;
  Ref<AudioSource> BgMusicAudioSource;
  AudioClipRef winQuizClip;
  AudioClipRef correctAnswerClip;
  AudioClipRef wrongAnswerClip;
  AudioClipRef powerupClip;
  AudioClipRef scoreClip;
  AudioClipRef buttonClickClip;
  AudioClipRef nextQuizzClip;

  template <class V>
  void Fields(V& v) {
    v.Field("SfxAudioSource", SfxAudioSource);
    v.Field("Sfx2AudioSource", Sfx2AudioSource);
    v.Field("BgMusicAudioSource", BgMusicAudioSource);
    v.Field("winQuizClip", winQuizClip);
    v.Field("correctAnswerClip", correctAnswerClip);
    v.Field("wrongAnswerClip", wrongAnswerClip);
    v.Field("powerupClip", powerupClip);
    v.Field("scoreClip", scoreClip);
    v.Field("buttonClickClip", buttonClickClip);
    v.Field("nextQuizzClip", nextQuizzClip);
    v.Op("PlayButtonClickSound", &SoundManagerBrainko::PlayButtonClickSound);
    v.Op("PlayNextQuizzSound", &SoundManagerBrainko::PlayNextQuizzSound);
    v.Op("ToggleSfxMixer", &SoundManagerBrainko::ToggleSfxMixer);
    v.Op("ToggleMusicMixer", &SoundManagerBrainko::ToggleMusicMixer);
    v.Op("MuteEverything", &SoundManagerBrainko::MuteEverything);
    v.Op("UnMuteEverything", &SoundManagerBrainko::UnMuteEverything);
    v.Op("StopAllSounds", &SoundManagerBrainko::StopAllSounds);
    v.Op("ToggleVibration", &SoundManagerBrainko::ToggleVibration);
  }
  void Awake() override;

  void PlayCorrectAnswerSound() { Play(correctAnswerClip); }
  void PlayWrongAnswerSound() { Play(wrongAnswerClip); }
  void PlayWinQuizzSound() { Play(winQuizClip); }
  void PlayPowerupSound() { Play(powerupClip); }
  void PlayNextQuizzSound() { Play(nextQuizzClip); }
  void PlayButtonClickSound() { Play(buttonClickClip); }
  void PlayScoreSound();
  void StopSfxSound();
  void StopAllSounds();
  void ToggleSfxMixer(bool on);
  void ToggleMusicMixer(bool on);
  void MuteEverything();
  void UnMuteEverything();
  void ToggleVibration(bool on);
  // Effects are on: "sfxToggle" absent or not 0.
  static bool EffectsOn();
  // Vibration is on: "vibrationToggle" absent or not 0.
  static bool VibrationOn();
  // One pulse through the platform's vibration, unless the player switched it off.
  static void Vibrate(int milliseconds, int amplitude);

 private:
  void Play(const AudioClipRef& clip);
  void ApplyToggles();
};

}  // namespace kivo
