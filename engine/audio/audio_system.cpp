/*
 * Keeps one audio system per world in a process-wide list and drives it from the world's input
 * phase. The first request for a world builds the system around a silent backend and hooks it into
 * the frame; installing a backend later replaces only what plays, so the registered sources and
 * the mixer carry over. Sources are held as plain pointers: each must be unregistered before it
 * goes, and a dying system detaches those it still has.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/opening_device_backend.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/silent_backend.h"
#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace {
struct Entry {
  AudioSystem* system;
  // Weak, so the list does not keep a system alive once its world's hooks have dropped it.
  std::weak_ptr<AudioSystem> shared;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend)
    : world_(world), backend_(std::move(backend)) {}

AudioSystem::~AudioSystem() {
  for (AudioSource* s : sources_) s->DetachFromSystem();
  std::erase_if(Entries(), [this](const Entry& e) { return e.system == this; });
}

AudioSystem* AudioSystem::Find(const World& world) {
  for (const Entry& e : Entries())
    if (&e.system->world_ == &world) return e.system;
  return nullptr;
}

std::shared_ptr<AudioSystem> AudioSystem::Shared(World& world) {
  for (const Entry& e : Entries())
    if (&e.system->world_ == &world) return e.shared.lock();
  auto system = std::make_shared<AudioSystem>(world, std::make_unique<SilentBackend>());
  Entries().push_back({system.get(), system});
  // The hook owns the system, so it lives exactly as long as the world's hooks do.
  World* w = &world;
  system->hookId_ = world.AddFrameHook(
      FramePhase::Input, [system, w] { system->Update(w->time().unscaledDeltaTime); });
  return system;
}

AudioSystem& AudioSystem::For(World& world) {
  // The reference outlives the temporary shared pointer because the frame hook holds another.
  return *Shared(world);
}

AudioSystem& AudioSystem::Install(World& world, std::unique_ptr<AudioBackend> backend) {
  AudioSystem& system = For(world);
  // Sources forget their voice ids before the swap: each backend numbers its own voices, so a kept
  // id could name another sound on the new one.
  system.ForgetAllVoices();
  system.backend_ = std::move(backend);
  return system;
}

AudioSystem& AudioSystem::OpenDevice(World& world) {
  auto backend = std::make_unique<OpeningDeviceBackend>(
      kDefaultSampleRate, [](int rate, std::string& error) -> std::unique_ptr<AudioBackend> {
        return SdlMixerBackend::OpenOffMainThread(rate, error);
      });
  backend->onSettled = [](const AudioBackend* device, const std::string& error) {
    if (device) {
      log::Info("Sound through SDL_mixer at " + std::to_string(device->outputSampleRate()) + " Hz");
      return;
    }
    static bool said = false;
    if (!said) {
      said = true;
      log::Warning("No sound device (" + error + "): sounds are silent");
    }
  };
  return Install(world, std::move(backend));
}

void AudioSystem::SetOutputSampleRate(int rate) {
  // An unchanged rate leaves what plays alone.
  if (rate == backend_->outputSampleRate()) return;
  ForgetAllVoices();
  backend_->SetOutputSampleRate(rate);
}

void AudioSystem::ForgetAllVoices() {
  for (AudioSource* s : sources_) s->ForgetVoices();
}

void AudioSystem::Update(double seconds) {
  backend_->Advance(seconds);
  // A source may stop or destroy another from here on; walk a copy.
  auto sources = sources_;
  // A copied pointer may be dead by its turn, so it is only compared with the live list until
  // found there. A source registered during the walk waits for the next frame.
  for (AudioSource* s : sources)
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->Refresh();
}

void AudioSystem::Register(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
    sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  std::erase(sources_, source);
}

}  // namespace kivo
