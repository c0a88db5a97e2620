#pragma once
// Sound clips: WAV and Ogg Vorbis files under the assets folder, with their real length read
// from the file itself, so that silent playback finishes when a real device would.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kivo {

class LayoutBuild;

struct AudioClip {
  enum class Format { Wav, Ogg };
  std::string name;          // file name without folder and extension ("click")
  std::string relativePath;  // as named in layouts ("audio/click.wav")
  std::string path;          // the file found on disk
  Format format = Format::Wav;
  double length = 0;  // seconds
  int frequency = 0;  // frames per second
  int channels = 0;
  long long samples = 0;  // frames
};

// A clip named in a layout: "audio/click.wav", searched in assets/ then assets/generated/.
// A missing or unreadable file refuses the layout with the file named.
class AudioClipRef {
 public:
  AudioClipRef() = default;
  explicit AudioClipRef(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}

  // Loads (once per file for the run); empty with the reason in error.
  static AudioClipRef Load(const std::string& assetsDir, std::string_view relativePath,
                           std::string& error);
  // Same, logging the reason.
  static AudioClipRef Load(const std::string& assetsDir, std::string_view relativePath);
  static bool FromLayout(const nlohmann::json& j, AudioClipRef& out, LayoutBuild& build,
                         std::string& error);

  const AudioClip* Get() const { return clip_.get(); }
  const AudioClip* operator->() const { return clip_.get(); }
  explicit operator bool() const { return clip_ != nullptr; }
  bool operator==(const AudioClipRef& o) const { return clip_ == o.clip_; }
  const std::string& name() const;
  // What the object dump shows (the clip's name, or null), so a layout's clip differs from
  // the default none.
  nlohmann::json DumpValue() const {
    return clip_ ? nlohmann::json(name()) : nlohmann::json(nullptr);
  }
  double length() const { return clip_ ? clip_->length : 0; }

 private:
  std::shared_ptr<const AudioClip> clip_;
};

// Reads a sound file's header (WAV) or stream (Ogg) for its format and length; false with
// the reason when the file is missing or not a sound this engine plays.
bool ReadAudioClipInfo(const std::string& path, AudioClip& out, std::string& error);

}  // namespace kivo
