#pragma once
// A world's audio: one backend, one mixer and the sources that play through them, advanced
// by a frame hook with the world's unscaled frame time (sound does not slow with the time
// scale). The system belongs to its world's frame hook and goes with the world.
//
//   AudioSystem::OpenDevice(world);              // the app's window: a real device, else silent
//   AudioSystem::For(world).mixer().SetFloat("MusicVolume", -80);
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

namespace kivo {

class World;
class AudioSource;

class AudioSystem {
 public:
  static constexpr std::string_view kMixerName = "Main";
  static constexpr int kDefaultSampleRate = 48000;

  // The world's system, made on first use with the silent backend.
  static AudioSystem& For(World& world);
  static std::shared_ptr<AudioSystem> Shared(World& world);
  static AudioSystem* Find(const World& world);
  // Swaps the world's backend; whatever played on the old one stops.
  static AudioSystem& Install(World& world, std::unique_ptr<AudioBackend> backend);
  // SDL_mixer on the default sound device, opened on a thread of its own so that start-up
  // never waits for it; sounds asked for meanwhile play once it opens. Without a device, the
  // silent backend, said once per run in the log. Headless runs do not call this.
  static AudioSystem& OpenDevice(World& world);

  AudioSystem(World& world, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  World& world() const { return world_; }
  AudioBackend& backend() const { return *backend_; }
  AudioMixer& mixer() { return mixer_; }
  // The output rate of the device (frames per second); changing it stops what plays.
  int outputSampleRate() const { return backend_->outputSampleRate(); }
  void SetOutputSampleRate(int rate);

  // One frame: voices advance, finished ones end, gains follow the mixer.
  void Update(double seconds);

  void Register(AudioSource* source);
  void Unregister(AudioSource* source);
  const std::vector<AudioSource*>& sources() const { return sources_; }

 private:
  void ForgetAllVoices();

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  AudioMixer mixer_;
  std::vector<AudioSource*> sources_;
  int hookId_ = 0;
};

}  // namespace kivo
