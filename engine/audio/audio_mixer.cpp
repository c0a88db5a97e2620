/*
 * Keeps a volume per named channel and works out the gain a source should use. Channels can be set
 * as a 0..1 volume or through a decibel parameter, and both routes meet in SetChannel, which
 * stores the two forms together. Each such change raises the version, which sources compare with
 * the one they last applied. An empty channel name stands for the master throughout, except when
 * adding a channel.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace {
constexpr std::string_view kVolumeSuffix = "Volume";
}

AudioMixer::AudioMixer() {
  for (std::string_view c : {kMaster, std::string_view("Music"), std::string_view("SFX")})
    AddChannel(c);
}

// -20 dB gives 0.1 and 0 dB gives 1. Values above 0 dB give more than 1 here; SetFloat does the
// capping.
float AudioMixer::DecibelsToVolume(float db) {
  if (db <= kSilentDb) return 0;
  return std::pow(10.0f, db / 20.0f);
}

float AudioMixer::VolumeToDecibels(float volume) {
  // The floor matches the other conversion, as 0.0001 is -80 dB, and it keeps zero and negative
  // volumes away from the logarithm.
  if (volume <= 0.0001f) return kSilentDb;
  return std::max(kSilentDb, 20.0f * std::log10(volume));
}

bool AudioMixer::AddChannel(std::string_view name) {
  // A name already in use keeps its volume; adding it again does not reset it.
  if (name.empty() || channels_.count(name)) return false;
  channels_.emplace(std::string(name), Channel{});
  ++version_;
  return true;
}

bool AudioMixer::HasChannel(std::string_view name) const {
  return name.empty() || channels_.count(name) != 0;
}

std::vector<std::string> AudioMixer::ChannelNames() const {
  std::vector<std::string> out;
  for (auto& [name, c] : channels_) out.push_back(name);
  return out;
}

void AudioMixer::SetChannel(std::string_view channel, float volume, float db) {
  auto it = channels_.find(channel.empty() ? kMaster : channel);
  if (it == channels_.end()) {
    log::Warning("Audio mixer has no channel \"" + std::string(channel) + "\"");
    return;
  }
  it->second = Channel{volume, db};
  ++version_;
}

void AudioMixer::SetChannelVolume(std::string_view channel, float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  SetChannel(channel, volume, VolumeToDecibels(volume));
}

float AudioMixer::ChannelVolume(std::string_view channel) const {
  auto it = channels_.find(channel.empty() ? kMaster : channel);
  // An unknown channel counts as full volume, with no warning, unlike in SetChannel.
  return it == channels_.end() ? 1.0f : it->second.volume;
}

float AudioMixer::Gain(std::string_view channel) const {
  float master = ChannelVolume(kMaster);
  // The master is returned alone so that it is not applied twice: at 0.5 it stays 0.5, not 0.25.
  // With Music at 0.4 the product is 0.2.
  if (channel.empty() || channel == kMaster) return master;
  return master * ChannelVolume(channel);
}

// "MusicVolume" loses its suffix and gives "Music". Plain "Volume" would leave an empty name, so
// it is excluded by length. An empty result tells SetFloat and GetFloat to look among the stored
// parameters instead.
std::string AudioMixer::ChannelOfParameter(std::string_view name) const {
  if (name.size() <= kVolumeSuffix.size() || !name.ends_with(kVolumeSuffix)) return {};
  std::string_view channel = name.substr(0, name.size() - kVolumeSuffix.size());
  return channels_.count(channel) ? std::string(channel) : std::string();
}

// The decibels are stored as given even when the volume is capped: 6 for "MusicVolume" plays at
// volume 1, yet GetFloat returns 6.
bool AudioMixer::SetFloat(std::string_view name, float value) {
  if (std::string channel = ChannelOfParameter(name); !channel.empty()) {
    // Gains above 0 dB are not amplified: a channel's volume stops at 1.
    SetChannel(channel, std::min(1.0f, DecibelsToVolume(value)), value);
    return true;
  }
  auto it = parameters_.find(name);
  if (it == parameters_.end()) {
    log::Warning("Audio mixer has no parameter \"" + std::string(name) + "\"");
    return false;
  }
  it->second = value;
  ++version_;
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  if (std::string channel = ChannelOfParameter(name); !channel.empty()) {
    // The lookup cannot miss, because ChannelOfParameter returns only names of existing channels.
    value = channels_.find(channel)->second.db;
    return true;
  }
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  value = it->second;
  return true;
}

void AudioMixer::ExposeParameter(std::string_view name, float initial) {
  // Exposing a name again overwrites its value. The version stays as it is, since stored
  // parameters take no part in gains.
  parameters_[std::string(name)] = initial;
}

bool AudioMixerRef::FromLayout(const nlohmann::json& j, AudioMixerRef& out, LayoutBuild& build,
                               std::string& error) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (!j.is_string() || j.get<std::string>() != AudioSystem::kMixerName) {
    error = "expected the audio mixer \"" + std::string(AudioSystem::kMixerName) + "\"";
    return false;
  }
  // The pointer is borrowed from the world's audio system and must not be used after that system
  // is gone.
  out.mixer = &AudioSystem::For(build.world()).mixer();
  return true;
}

}  // namespace kivo
