/*
 * Forwards voices to a silent backend until a device opens on another thread, then to that device.
 * Callers hold ids numbered here, and voices_ maps each to the current backend's own id. The
 * opening thread writes only opened_, error_ and done_; Advance, on the main loop, sees done_ set
 * and runs TakeOver, the one place where the backend changes.
 */
#include "engine/audio/opening_device_backend.h"

#include <algorithm>

namespace kivo {

OpeningDeviceBackend::OpeningDeviceBackend(int rate, Opener opener) : rate_(rate) {
  silent_.SetOutputSampleRate(rate);
  thread_ = std::thread([this, rate, opener = std::move(opener)] {
    opened_ = opener(rate, error_);
    // Release here pairs with the acquire in Advance: once done_ reads true there, opened_ and
    // error_ are fully written.
    done_.store(true, std::memory_order_release);
  });
}

OpeningDeviceBackend::~OpeningDeviceBackend() {
  if (thread_.joinable()) thread_.join();
}

AudioBackend& OpeningDeviceBackend::Current() const {
  return device_ ? *device_ : const_cast<SilentBackend&>(silent_);
}

VoiceId OpeningDeviceBackend::Inner(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0 : it->second.inner;
}

std::string_view OpeningDeviceBackend::Name() const {
  if (!settled_) return "opening";
  return device_ ? device_->Name() : silent_.Name();
}

VoiceId OpeningDeviceBackend::Play(const AudioClip& clip, bool loop, float gain) {
  VoiceId inner = Current().Play(clip, loop, gain);
  if (!inner) return 0;
  VoiceId id = next_++;
  Voice v{inner, {}, loop, false, gain};
  // The clip is needed only to start the voice again on the device; once the attempt has ended, no
  // second start comes.
  if (!settled_) v.clip = clip;
  voices_.emplace(id, std::move(v));
  return id;
}

void OpeningDeviceBackend::Stop(VoiceId voice) {
  if (VoiceId inner = Inner(voice)) Current().Stop(inner);
  voices_.erase(voice);
}

void OpeningDeviceBackend::SetPaused(VoiceId voice, bool paused) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.paused = paused;
  Current().SetPaused(it->second.inner, paused);
}

void OpeningDeviceBackend::SetGain(VoiceId voice, float gain) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.gain = gain;
  Current().SetGain(it->second.inner, gain);
}

bool OpeningDeviceBackend::IsAlive(VoiceId voice) const {
  VoiceId inner = Inner(voice);
  return inner && Current().IsAlive(inner);
}

double OpeningDeviceBackend::Position(VoiceId voice) const {
  VoiceId inner = Inner(voice);
  return inner ? Current().Position(inner) : 0;
}

void OpeningDeviceBackend::Advance(double seconds) {
  if (!settled_ && done_.load(std::memory_order_acquire)) TakeOver();
  Current().Advance(seconds);
  // Voices that ended on their own leave the map here; Stop removes the others itself.
  std::erase_if(voices_,
                [this](const auto& entry) { return !Current().IsAlive(entry.second.inner); });
}

void OpeningDeviceBackend::TakeOver() {
  thread_.join();
  settled_ = true;
  if (opened_) {
    device_ = std::move(opened_);
    // The rate may have changed while the device was opening. This comes before the voices start,
    // since a rate change stops what plays.
    if (device_->outputSampleRate() != rate_) device_->SetOutputSampleRate(rate_);
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      // The inner id changes while the outer one stays: if voice 3 is the only one left, it
      // becomes id 1 on a fresh SDL_mixer backend, and callers go on using 3.
      VoiceId inner = device_->Play(v.clip, v.loop, v.gain);
      silent_.Stop(v.inner);
      if (!inner) {
        it = voices_.erase(it);
        continue;
      }
      v.inner = inner;
      if (v.paused) device_->SetPaused(inner, true);
      ++it;
    }
  }
  for (auto& [id, v] : voices_) v.clip = AudioClip{};
  if (onSettled) onSettled(device_.get(), error_);
}

int OpeningDeviceBackend::outputSampleRate() const {
  return rate_;
}

void OpeningDeviceBackend::SetOutputSampleRate(int rate) {
  if (rate <= 0 || rate == rate_) return;
  rate_ = rate;
  // What plays stops, as on a device; an attempt still under way opens at the old rate and is
  // moved to this one when it is taken over.
  voices_.clear();
  Current().SetOutputSampleRate(rate);
}

}  // namespace kivo
