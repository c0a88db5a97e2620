#pragma once
// What plays sounds: a real device (SDL_mixer) or the silent backend. Both keep voices that
// play a clip once or in a loop; the audio system advances them once a frame with the
// world's unscaled frame time and asks which are still playing.
#include <cstdint>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace kivo {

// 0 is no voice.
using VoiceId = uint64_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view Name() const = 0;
  // Starts the clip from its beginning at gain 0..1; 0 when it cannot play (logged).
  virtual VoiceId Play(const AudioClip& clip, bool loop, float gain) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void SetGain(VoiceId voice, float gain) = 0;
  // Until a clip played once has run its length or the voice is stopped; paused voices count.
  virtual bool IsAlive(VoiceId voice) const = 0;
  // Seconds into the clip (wraps for a loop).
  virtual double Position(VoiceId voice) const = 0;
  // The frame's unscaled time; finished voices stop being alive here.
  virtual void Advance(double seconds) = 0;
  virtual int outputSampleRate() const = 0;
  // Reopens the output at another rate; what plays stops.
  virtual void SetOutputSampleRate(int rate) = 0;
};

}  // namespace kivo
