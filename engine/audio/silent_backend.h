#pragma once
// Plays nothing, yet keeps time: a voice lives for its clip's real length (for ever when
// looping) as the frames advance. The default in tests and wherever no sound device opens.
// It also records what plays, so tests can look at clips and gains.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace kivo {

class SilentBackend : public AudioBackend {
 public:
  struct Voice {
    VoiceId id = 0;
    std::string clip;  // the clip's name
    double length = 0;
    bool loop = false;
    bool paused = false;
    float gain = 1;
    double position = 0;
  };

  std::string_view Name() const override { return "silent"; }
  VoiceId Play(const AudioClip& clip, bool loop, float gain) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsAlive(VoiceId voice) const override { return voices_.count(voice) != 0; }
  double Position(VoiceId voice) const override;
  void Advance(double seconds) override;
  int outputSampleRate() const override { return rate_; }
  void SetOutputSampleRate(int rate) override;

  // Voices alive now, oldest first.
  std::vector<Voice> Voices() const;
  const Voice* Find(VoiceId voice) const;
  // Every clip name started since creation, in order.
  const std::vector<std::string>& played() const { return played_; }

 private:
  std::map<VoiceId, Voice> voices_;
  std::vector<std::string> played_;
  VoiceId next_ = 1;
  int rate_ = 48000;
};

}  // namespace kivo
