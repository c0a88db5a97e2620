/*
 * Plays one main clip and any number of overlapping one-shots through the audio system's backend,
 * keeping only voice ids. The source holds the system weakly: System() finds and registers with it
 * on first need, while calls such as Stop and Pause do nothing if there is none. Gains are pushed
 * to the backend when a voice starts or a setter runs, and Refresh catches up with other changes
 * and drops finished voices. Pausing covers the main voice and the one-shots together.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(AudioSource)

AudioSource::~AudioSource() {
  // If the system has gone first, there is nothing to stop or unregister from.
  if (auto system = system_.lock()) {
    Stop();
    system->Unregister(this);
  }
}

// Registration happens once per system, because later calls return early. The raw pointer is not
// owning, so something else must keep the system alive while it is used.
AudioSystem* AudioSource::System() {
  if (auto system = system_.lock()) return system.get();
  auto system = AudioSystem::Shared(world());
  system->Register(this);
  system_ = system;
  return system.get();
}

// An empty string means the layout is accepted; other text is the reason for refusing it.
std::string AudioSource::DidLoadLayout() {
  if (volume < 0 || volume > 1) return "volume must be between 0 and 1";
  AudioMixer& mixer = AudioSystem::For(world()).mixer();
  if (!mixer.HasChannel(output)) {
    std::string known;
    for (auto& name : mixer.ChannelNames()) known += (known.empty() ? "" : ", ") + name;
    return "no audio channel \"" + output + "\" (channels: " + known + ")";
  }
  return {};
}

void AudioSource::Awake() {
  System();
}

void AudioSource::OnEnable() {
  // This runs at each enable, not just the first. Testing the clip here avoids the warning Play
  // gives without one.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

float AudioSource::EffectiveGain() const {
  auto system = system_.lock();
  if (mute || !system) return 0;
  return std::clamp(volume, 0.0f, 1.0f) * system->mixer().Gain(output);
}

void AudioSource::ApplyGains(AudioBackend& backend) {
  float gain = EffectiveGain();
  if (voice_) backend.SetGain(voice_, gain);
  // The scale may exceed 1 but the result may not: a gain of 0.5 with scale 3 is sent as 1.
  for (auto& shot : oneShots_) backend.SetGain(shot.voice, std::min(1.0f, gain * shot.scale));
  appliedGain_ = gain;
  appliedMixer_ = System()->mixer().version();
}

void AudioSource::Play() {
  AudioSystem* system = System();
  AudioBackend& backend = system->backend();
  // The old voice is stopped before the clip is checked, so Play without a clip still silences it.
  // One-shots carry on.
  if (voice_) backend.Stop(voice_);
  voice_ = 0;
  if (!clip) {
    log::Warning("AudioSource \"" + object().Path() + "\" has no clip to play");
    return;
  }
  // Starting again ends the pause for the whole source. Without releasing the one-shots here they
  // would stay held while the flag says otherwise, and UnPause would then return early.
  if (paused_) {
    for (auto& shot : oneShots_) backend.SetPaused(shot.voice, false);
    paused_ = false;
  }
  voice_ = backend.Play(*clip.Get(), loop, EffectiveGain());
}

void AudioSource::Stop() {
  auto system = system_.lock();
  if (!system) return;
  AudioBackend& backend = system->backend();
  if (voice_) backend.Stop(voice_);
  for (auto& shot : oneShots_) backend.Stop(shot.voice);
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  auto system = system_.lock();
  if (!system || paused_) return;
  AudioBackend& backend = system->backend();
  if (voice_) backend.SetPaused(voice_, true);
  for (auto& shot : oneShots_) backend.SetPaused(shot.voice, true);
  paused_ = true;
}

void AudioSource::UnPause() {
  auto system = system_.lock();
  if (!system || !paused_) return;
  AudioBackend& backend = system->backend();
  if (voice_) backend.SetPaused(voice_, false);
  for (auto& shot : oneShots_) backend.SetPaused(shot.voice, false);
  paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipRef& shot, float volumeScale) {
  if (!shot) {
    log::Warning("AudioSource \"" + object().Path() + "\": PlayOneShot without a clip");
    return;
  }
  AudioBackend& backend = System()->backend();
  float scale = std::max(0.0f, volumeScale);
  VoiceId v = backend.Play(*shot.Get(), false, std::min(1.0f, EffectiveGain() * scale));
  if (!v) return;
  // A one-shot started during a pause waits with the others. Its scale is kept so that ApplyGains
  // can work out its gain again later.
  if (paused_) backend.SetPaused(v, true);
  oneShots_.push_back({v, scale});
}

void AudioSource::SetVolume(float value) {
  volume = std::clamp(value, 0.0f, 1.0f);
  if (auto system = system_.lock()) ApplyGains(system->backend());
}

void AudioSource::SetMute(bool value) {
  mute = value;
  if (auto system = system_.lock()) ApplyGains(system->backend());
}

bool AudioSource::isPlaying() const {
  auto system = system_.lock();
  if (!system || paused_) return false;
  AudioBackend& backend = system->backend();
  if (voice_ && backend.IsAlive(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return backend.IsAlive(s.voice); });
}

// Only the main voice has a position here; with just one-shots playing the result is 0.
double AudioSource::time() const {
  auto system = system_.lock();
  return system && voice_ ? system->backend().Position(voice_) : 0;
}

void AudioSource::Refresh() {
  auto system = system_.lock();
  if (!system) return;
  AudioBackend& backend = system->backend();
  // Dead voices are dropped first, so the gains below go only to voices still alive.
  if (voice_ && !backend.IsAlive(voice_)) voice_ = 0;
  std::erase_if(oneShots_, [&](const OneShot& s) { return !backend.IsAlive(s.voice); });
  // Comparing the gain itself also catches a volume, mute or output changed directly, without a
  // setter.
  if (EffectiveGain() != appliedGain_ || system->mixer().version() != appliedMixer_)
    ApplyGains(backend);
}

// Unlike Stop, this makes no backend call. It suits voices that have already ended there; a live
// one would play on with no id left to stop it.
void AudioSource::ForgetVoices() {
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
}

}  // namespace kivo
