/*
 * Plays clips on SDL_mixer channels, through the call table that OpenDevice loads. Play decodes a
 * clip once per path, takes a channel and records the voice twice: voices_ maps its id to the
 * channel, and channelOwner_ maps the channel back to the id, with 0 for a free one. Live accepts
 * a voice only when both agree, so an old id cannot touch a channel that has passed to another
 * sound. Advance polls the channels and frees those that have finished.
 */
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer_library.h"
#include "engine/runtime/log.h"

namespace kivo {

namespace {
constexpr int kChannels = 32;
// Set by the first device that opens; every backend exists only after one did.
const mixer::Library* mix = nullptr;
// Maps gain 0..1 to SDL_mixer's 0..128, rounding to the nearest step: 0.5 gives 64, and 1.5 is
// clamped to 128.
int ToMixVolume(float gain) {
  return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

bool SdlMixerBackend::OpenDevice(int rate, std::string& error) {
  if (!mix && !(mix = mixer::Load(error))) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  mix->Init(MIX_INIT_OGG);
  if (mix->OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // Copied before the clean-up below, which may overwrite SDL's error text.
    error = Mix_GetError();
    mix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mix->AllocateChannels(kChannels);
  return true;
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(int rate, std::string& error) {
  if (!OpenDevice(rate, error)) return nullptr;
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
  b->rate_ = rate;
  b->channelOwner_.assign(kChannels, 0);
  return b;
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::OpenOffMainThread(int rate, std::string& error) {
  struct Attempt {
    int rate;
    std::string error;
    std::unique_ptr<SdlMixerBackend> device;
  } attempt{rate, {}, nullptr};
  SDL_Thread* thread = SDL_CreateThread(
      [](void* data) {
        auto* a = static_cast<Attempt*>(data);
        a->device = Open(a->rate, a->error);
        return 0;
      },
      "kivo-audio-open", &attempt);
  if (!thread) {
    error = SDL_GetError();
    return nullptr;
  }
  // The thread writes into attempt on this stack, so the wait must come before reading it or
  // returning.
  SDL_WaitThread(thread, nullptr);
  error = std::move(attempt.error);
  return std::move(attempt.device);
}

SdlMixerBackend::~SdlMixerBackend() {
  // Channels stop before their chunks are freed, and the chunks go before the device is closed.
  mix->HaltChannel(-1);
  FreeChunks();
  mix->CloseAudio();
  mix->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::FreeChunks() {
  for (auto& [path, chunk] : chunks_) mix->FreeChunk(chunk);
  chunks_.clear();
}

Mix_Chunk* SdlMixerBackend::Chunk(const AudioClip& clip) {
  if (auto it = chunks_.find(clip.path); it != chunks_.end()) return it->second;
  // A failed decode is not cached, so each later Play of the clip tries and logs again.
  Mix_Chunk* chunk = mix->LoadWAV(clip.path.c_str());
  if (!chunk) {
    log::Error("Cannot decode sound \"" + clip.relativePath + "\": " + Mix_GetError());
    return nullptr;
  }
  chunks_.emplace(clip.path, chunk);
  return chunk;
}

VoiceId SdlMixerBackend::Play(const AudioClip& clip, bool loop, float gain) {
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return 0;
  int channel = mix->PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) {
    // Every channel busy: grow the pool rather than drop the sound.
    int grown = static_cast<int>(channelOwner_.size()) * 2;
    // The owner table grows with the pool, from 32 to 64 the first time, because it is indexed by
    // channel number.
    mix->AllocateChannels(grown);
    channelOwner_.resize(static_cast<size_t>(grown), 0);
    channel = mix->PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0) {
    log::Warning("Cannot play sound \"" + clip.relativePath + "\": " + Mix_GetError());
    return 0;
  }
  // The channel is known only after PlayChannel picks it, so the gain follows the start.
  mix->Volume(channel, ToMixVolume(gain));
  // A channel that finished between two polls may be reused at once: its old voice ends.
  if (VoiceId old = channelOwner_[static_cast<size_t>(channel)]) voices_.erase(old);
  VoiceId id = next_++;
  channelOwner_[static_cast<size_t>(channel)] = id;
  voices_[id] = Voice{channel, clip.length, loop, false, 0};
  return id;
}

// Does not ask the mixer: a clip that ran out still counts as live until the next Advance.
const SdlMixerBackend::Voice* SdlMixerBackend::Live(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end() || channelOwner_[static_cast<size_t>(it->second.channel)] != voice)
    return nullptr;
  return &it->second;
}

void SdlMixerBackend::Stop(VoiceId voice) {
  if (const Voice* v = Live(voice)) {
    mix->HaltChannel(v->channel);
    channelOwner_[static_cast<size_t>(v->channel)] = 0;
  }
  voices_.erase(voice);
}

void SdlMixerBackend::SetPaused(VoiceId voice, bool paused) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !Live(voice)) return;
  it->second.paused = paused;
  if (paused)
    mix->Pause(it->second.channel);
  else
    mix->Resume(it->second.channel);
}

void SdlMixerBackend::SetGain(VoiceId voice, float gain) {
  if (const Voice* v = Live(voice)) mix->Volume(v->channel, ToMixVolume(gain));
}

bool SdlMixerBackend::IsAlive(VoiceId voice) const {
  return Live(voice) != nullptr;
}

double SdlMixerBackend::Position(VoiceId voice) const {
  const Voice* v = Live(voice);
  return v ? v->position : 0;
}

void SdlMixerBackend::Advance(double seconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    auto ch = static_cast<size_t>(v.channel);
    // A paused voice is kept without polling its channel.
    if (channelOwner_[ch] != it->first || (!v.paused && !mix->Playing(v.channel))) {
      if (channelOwner_[ch] == it->first) channelOwner_[ch] = 0;
      it = voices_.erase(it);
      continue;
    }
    // The mixer does not tell a channel's position: it is kept from the frames' time.
    if (!v.paused) {
      // With a 2 s clip, 1.95 plus 0.1 becomes 0.05 when looping and stays at 2 when played once.
      // A length of 0 takes the second branch, as fmod by zero gives no number.
      v.position += seconds;
      if (v.loop && v.length > 0)
        v.position = std::fmod(v.position, v.length);
      else
        v.position = std::min(v.position, v.length);
    }
    ++it;
  }
}

void SdlMixerBackend::SetOutputSampleRate(int rate) {
  if (rate == rate_ || rate <= 0) return;
  // Chunks are converted to the device's format when loaded: they go with the device.
  mix->HaltChannel(-1);
  FreeChunks();
  voices_.clear();
  std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
  mix->CloseAudio();
  if (mix->OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::Error(std::string("Cannot reopen the sound device at ") + std::to_string(rate) +
               " Hz: " + Mix_GetError() + "; keeping " + std::to_string(rate_) + " Hz");
    // rate_ still holds the old rate here; it changes only after a successful open.
    if (mix->OpenAudio(rate_, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
      log::Error(std::string("Cannot reopen the sound device: ") + Mix_GetError());
  } else {
    rate_ = rate;
  }
  // Reopening starts again with SDL_mixer's default channel count, so the pool is brought back to
  // the size of channelOwner_.
  mix->AllocateChannels(static_cast<int>(channelOwner_.size()));
}

}  // namespace kivo
