#pragma once
// Sound through SDL_mixer: every voice is a mixer channel playing a clip decoded in full
// (the game's clips are short). Whether a channel still plays is polled once a frame on the
// main loop; no mixer callback runs game code on the audio thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace kivo {

class SdlMixerBackend : public AudioBackend {
 public:
  // Opens the default sound device at rate; null with the reason when none opens.
  static std::unique_ptr<SdlMixerBackend> Open(int rate, std::string& error);
  // Open, for a thread other than the main one: it runs on a thread SDL starts, so that SDL's
  // per-thread state (its error text) goes when the attempt ends.
  static std::unique_ptr<SdlMixerBackend> OpenOffMainThread(int rate, std::string& error);
  ~SdlMixerBackend() override;

  std::string_view Name() const override { return "SDL_mixer"; }
  VoiceId Play(const AudioClip& clip, bool loop, float gain) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsAlive(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  void Advance(double seconds) override;
  int outputSampleRate() const override { return rate_; }
  void SetOutputSampleRate(int rate) override;

 private:
  struct Voice {
    int channel = -1;
    double length = 0;
    bool loop = false;
    bool paused = false;
    double position = 0;
  };
  SdlMixerBackend() = default;
  static bool OpenDevice(int rate, std::string& error);
  Mix_Chunk* Chunk(const AudioClip& clip);
  void FreeChunks();
  const Voice* Live(VoiceId voice) const;

  int rate_ = 0;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<VoiceId, Voice> voices_;
  std::vector<VoiceId> channelOwner_;
  VoiceId next_ = 1;
};

}  // namespace kivo
