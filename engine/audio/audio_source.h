#pragma once
// A sound player on an object: one clip that plays, loops, pauses and stops, plus one-shots
// played over it, on a mixer channel ("Music", "SFX"). Its gain is volume times the channel's
// volume (0 when muted); a muted source keeps playing silently, as on a device.
//
// Fields changed directly (volume, mute) take effect at the next frame; SetVolume and
// SetMute at once. loop is read when Play starts the clip.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/runtime/component.h"

namespace kivo {

class AudioSource : public Component {
  KIVO_COMPONENT(AudioSource)

 public:
  AudioClipRef clip;
  bool loop = false;
  float volume = 1;  // 0..1
  bool mute = false;
  bool playOnAwake = true;  // plays the clip whenever the source becomes enabled
  std::string output;       // the mixer channel; empty is the master

  template <class V>
  void Fields(V& v) {
    v.Field("clip", clip);
    v.Field("loop", loop);
    v.Field("volume", volume);
    v.Field("mute", mute);
    v.Field("playOnAwake", playOnAwake);
    v.Field("output", output);
    v.Op("Play", &AudioSource::Play);
    v.Op("Stop", &AudioSource::Stop);
    v.Op("Pause", &AudioSource::Pause);
    v.Op("UnPause", &AudioSource::UnPause);
    v.Op("SetVolume", &AudioSource::SetVolume);
    v.Op("SetMute", &AudioSource::SetMute);
  }

  ~AudioSource() override;

  // Starts the clip from its beginning (one-shots in flight go on).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // Plays clip once over whatever plays, at volume × volumeScale.
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1);
  void SetVolume(float value);
  void SetMute(bool value);

  // The clip or a one-shot is playing (not paused).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the clip; 0 when it does not play.
  double time() const;
  // What the backend is given for the clip now (volume × channel, 0 when muted).
  float EffectiveGain() const;

  std::string DidLoadLayout() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Used by the audio system.
  void Refresh();
  void ForgetVoices();
  void DetachFromSystem() { system_.reset(); }

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  AudioSystem* System();
  void ApplyGains(AudioBackend& backend);

  std::weak_ptr<AudioSystem> system_;
  VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
  float appliedGain_ = -1;
  unsigned appliedMixer_ = ~0u;
};

}  // namespace kivo
