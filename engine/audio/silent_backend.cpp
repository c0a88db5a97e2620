/*
 * Plays nothing but keeps time for each voice, so callers see clips start, pause, loop and end as
 * if they were heard. Play adds a voice and appends the clip's name to played_; Advance moves the
 * voices that are not paused and removes those that reach their end. Unknown ids are ignored, with
 * a position of 0.
 */
#include "engine/audio/silent_backend.h"

#include <cmath>

namespace kivo {

VoiceId SilentBackend::Play(const AudioClip& clip, bool loop, float gain) {
  Voice v;
  v.id = next_++;
  v.clip = clip.name;
  v.length = clip.length;
  v.loop = loop;
  v.gain = gain;
  voices_.emplace(v.id, v);
  played_.push_back(clip.name);
  return v.id;
}

void SilentBackend::Stop(VoiceId voice) {
  voices_.erase(voice);
}

void SilentBackend::SetPaused(VoiceId voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void SilentBackend::SetGain(VoiceId voice, float gain) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.gain = gain;
}

double SilentBackend::Position(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : it->second.position;
}

void SilentBackend::Advance(double seconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (v.paused) {
      ++it;
      continue;
    }
    v.position += seconds;
    // The tolerance absorbs rounding: ten steps of 0.1 add up to just under 1, and a 1 s clip
    // still ends on the tenth.
    if (v.position >= v.length - 1e-9) {
      // A zero-length loop would never end; it ends like a clip played once.
      if (v.loop && v.length > 0) {
        // Keeps the overshoot: 1.9 plus 0.25 on a 2 s loop gives 0.15.
        v.position = std::fmod(v.position, v.length);
      } else {
        it = voices_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

void SilentBackend::SetOutputSampleRate(int rate) {
  if (rate == rate_ || rate <= 0) return;
  rate_ = rate;
  voices_.clear();
}

std::vector<SilentBackend::Voice> SilentBackend::Voices() const {
  std::vector<Voice> out;
  for (auto& [id, v] : voices_) out.push_back(v);
  return out;
}

const SilentBackend::Voice* SilentBackend::Find(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace kivo
