#pragma once
// The mixer: named output channels ("Master", "Music", "SFX") with a volume each, and named
// parameters. Every channel exposes "<Channel>Volume" in decibels ("MusicVolume"), as sound
// settings screens set it; other parameters are exposed by name and only stored.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class LayoutBuild;

class AudioMixer {
 public:
  static constexpr std::string_view kMaster = "Master";
  static constexpr float kSilentDb = -80.0f;

  AudioMixer();

  // A channel sounds at its volume times the master's (0..1).
  bool AddChannel(std::string_view name);
  bool HasChannel(std::string_view name) const;
  std::vector<std::string> ChannelNames() const;
  void SetChannelVolume(std::string_view channel, float volume);
  float ChannelVolume(std::string_view channel) const;
  // What a source on this channel is multiplied by; an empty name is the master.
  float Gain(std::string_view channel) const;

  // False (logged) for a name that is not exposed.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  void ExposeParameter(std::string_view name, float initial);

  // Grows when anything that changes gains changes; sources refresh their voices then.
  unsigned version() const { return version_; }

  static float DecibelsToVolume(float db);
  static float VolumeToDecibels(float volume);

 private:
  std::string ChannelOfParameter(std::string_view name) const;

  struct Channel {
    float volume = 1;
    float db = 0;  // as last set, so GetFloat gives back what SetFloat was given
  };
  void SetChannel(std::string_view channel, float volume, float db);

  std::map<std::string, Channel, std::less<>> channels_;
  std::map<std::string, float, std::less<>> parameters_;
  unsigned version_ = 0;
};

// The mixer named in a layout ("Main"): the world's one mixer.
struct AudioMixerRef {
  AudioMixer* mixer = nullptr;
  static bool FromLayout(const nlohmann::json& j, AudioMixerRef& out, LayoutBuild& build,
                         std::string& error);
  AudioMixer* operator->() const { return mixer; }
  explicit operator bool() const { return mixer != nullptr; }
};

}  // namespace kivo
