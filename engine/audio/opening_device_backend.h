#pragma once
// The sound device opened off the start-up path: opening it can wait a tenth of a second or
// more (longest when there is no device at all), so it opens on a thread of its own while the
// first frames run. Until it is open, voices keep time as the silent backend's do; when it
// opens, the voices still alive start on it from their beginning (a sound asked for early
// plays late rather than never). Without a device the voices stay silent. Voice ids stay the
// same across the change, so sources never notice it.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/audio_backend.h"
#include "engine/audio/silent_backend.h"

namespace kivo {

class OpeningDeviceBackend : public AudioBackend {
 public:
  // Starts opening the device at rate. What opens it runs on the other thread and returns
  // the device, or null with the reason.
  using Opener = std::function<std::unique_ptr<AudioBackend>(int rate, std::string& error)>;
  OpeningDeviceBackend(int rate, Opener opener);
  // Waits for the opening thread, so a device opened late is closed here.
  ~OpeningDeviceBackend() override;

  // "opening" until the attempt ends, then the device's name, or "silent" without one.
  std::string_view Name() const override;
  VoiceId Play(const AudioClip& clip, bool loop, float gain) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetGain(VoiceId voice, float gain) override;
  bool IsAlive(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  // Also where the end of the attempt is taken over, on the main loop.
  void Advance(double seconds) override;
  int outputSampleRate() const override;
  void SetOutputSampleRate(int rate) override;

  bool Opening() const { return !settled_; }
  // Called once on the main loop when the attempt ends: the device, or null with the reason.
  std::function<void(const AudioBackend* device, const std::string& error)> onSettled;

 private:
  struct Voice {
    VoiceId inner = 0;  // the voice on the backend that plays now
    AudioClip clip;     // kept until the device takes the voice over
    bool loop = false;
    bool paused = false;
    float gain = 1;
  };
  AudioBackend& Current() const;
  VoiceId Inner(VoiceId voice) const;
  void TakeOver();

  SilentBackend silent_;
  std::unique_ptr<AudioBackend> device_;  // set once the attempt ends with a device
  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
  int rate_;
  bool settled_ = false;

  // Written by the opening thread before done_ is set, read on the main loop after.
  std::unique_ptr<AudioBackend> opened_;
  std::string error_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace kivo
