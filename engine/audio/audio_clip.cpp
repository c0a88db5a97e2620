/*
 * Finds sound files under the assets folder and reads their format and length without decoding
 * them for playback. AudioClipRef::Load checks the relative path, tries two folders in order and
 * asks ReadAudioClipInfo for the details, which picks the WAV or Ogg reader by the file's first
 * four bytes. Results are kept in a cache shared by later loads, so references to one file point
 * at the same clip. Errors travel back as text, with the sound's name added in Load.
 */
#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"

namespace kivo {

namespace fs = std::filesystem;

namespace {

// Little-endian: the bytes 16, 0, 0, 0 give 16. Each byte is widened before its shift, since a
// high byte shifted by 24 as a signed int could run into the sign bit.
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Walks the chunks from byte 12 and stops at the data chunk, so the format and any frame count
// must come before it. The output is written only on success.
bool ReadWav(std::ifstream& in, uint64_t fileSize, AudioClip& out, std::string& error) {
  unsigned char riff[12];
  in.seekg(0);
  // The caller has already matched the first four bytes, so only the form type at byte 8 is
  // checked here.
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool haveFmt = false, haveData = false;
  uint16_t formatTag = 0, channels = 0, blockAlign = 0;
  uint32_t rate = 0;
  uint64_t dataSize = 0;
  // -1 stands for no fact chunk, because 0 is a count a file can really hold.
  long long factFrames = -1;
  uint64_t pos = 12;
  while (pos + 8 <= fileSize && !haveData) {
    unsigned char head[8];
    in.seekg(static_cast<std::streamoff>(pos));
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    uint64_t size = U32(head + 4);
    uint64_t body = pos + 8;
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
      unsigned char f[16];
      if (!in.read(reinterpret_cast<char*>(f), 16)) break;
      formatTag = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      haveFmt = true;
    } else if (std::memcmp(head, "fact", 4) == 0 && size >= 4) {
      unsigned char f[4];
      if (!in.read(reinterpret_cast<char*>(f), 4)) break;
      factFrames = U32(f);
    } else if (std::memcmp(head, "data", 4) == 0) {
      // Streamed or cut files announce more than they hold: count what is there.
      dataSize = std::min<uint64_t>(size, fileSize - body);
      haveData = true;
    }
    // Chunks are padded to an even size. A chunk at 12 with 5 bytes has its body at 20, so the
    // next starts at 20 + 5 + 1 = 26. The sum is done in 64 bits, so a huge 32-bit size cannot
    // wrap it.
    pos = body + size + (size & 1);
  }
  // The zero checks also protect the divisions by block size and rate below.
  if (!haveFmt || !haveData || channels == 0 || rate == 0 || blockAlign == 0) {
    error = "WAV file without a usable format or data chunk";
    return false;
  }
  constexpr uint16_t kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
  bool uncompressed = formatTag == kPcm || formatTag == kFloat || formatTag == kALaw ||
                      formatTag == kMuLaw || formatTag == kExtensible;
  if (uncompressed) {
    // A block is one frame across all channels. With 16-bit stereo it is 4 bytes, so 176400 bytes
    // are 44100 frames, one second at 44100 Hz. A partial frame at the end is dropped.
    out.samples = static_cast<long long>(dataSize / blockAlign);
  } else if (factFrames >= 0) {
    // A compressed block holds many frames, so the data size says nothing direct about the length
    // and the file's own count is used.
    out.samples = factFrames;
  } else {
    error = "compressed WAV file without a sample count";
    return false;
  }
  out.format = AudioClip::Format::Wav;
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.length = static_cast<double>(out.samples) / rate;
  return true;
}

bool ReadOgg(const std::string& path, AudioClip& out, std::string& error) {
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
  if (!v) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  unsigned int frames = stb_vorbis_stream_length_in_samples(v);
  // The info was returned by value and the frame count is a number, so both outlive the decoder.
  // Closing before the checks means the error return has nothing left to release.
  stb_vorbis_close(v);
  if (info.sample_rate == 0 || info.channels <= 0) {
    error = "Ogg Vorbis file without a usable stream";
    return false;
  }
  out.format = AudioClip::Format::Ogg;
  out.channels = info.channels;
  out.frequency = static_cast<int>(info.sample_rate);
  out.samples = frames;
  out.length = static_cast<double>(frames) / info.sample_rate;
  return true;
}

// A relative path that stays inside the assets folder.
bool SafeRelative(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  // Whole path parts are compared: "a/../b.wav" is refused, while "a..b.wav" is accepted.
  for (const auto& part : fs::path(p))
    if (part == "..") return false;
  return true;
}

}  // namespace

bool ReadAudioClipInfo(const std::string& path, AudioClip& out, std::string& error) {
  std::error_code ec;
  uint64_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    error = "file not found";
    return false;
  }
  char magic[4] = {};
  in.read(magic, 4);
  // The byte count is tested first, so a file shorter than four bytes falls through to the last
  // error.
  if (in.gcount() == 4 && std::memcmp(magic, "RIFF", 4) == 0) return ReadWav(in, size, out, error);
  if (in.gcount() == 4 && std::memcmp(magic, "OggS", 4) == 0) return ReadOgg(path, out, error);
  error = "not a WAV or Ogg Vorbis file";
  return false;
}

AudioClipRef AudioClipRef::Load(const std::string& assetsDir, std::string_view relativePath,
                                std::string& error) {
  std::string rel(relativePath);
  if (!SafeRelative(rel)) {
    error = "sound \"" + rel + "\": expected a path inside the assets folder";
    return {};
  }
  // Clip files do not change during a run; one entry per file found.
  static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
  // The first folder with the file wins. If that file cannot be read, loading fails at once and
  // the generated folder is not tried.
  for (const char* sub : {"", "generated/"}) {
    fs::path candidate = fs::path(assetsDir) / (std::string(sub) + rel);
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    // Normalising makes "audio/./click.wav" and "audio/click.wav" share one entry. AudioClipRef
    // compares pointers, so equality depends on this. The entry keeps the relative path of its
    // first load.
    std::string key = candidate.lexically_normal().string();
    if (auto it = cache.find(key); it != cache.end()) return AudioClipRef(it->second);
    auto clip = std::make_shared<AudioClip>();
    if (!ReadAudioClipInfo(key, *clip, error)) {
      error = "sound \"" + rel + "\": " + error;
      return {};
    }
    clip->name = fs::path(rel).stem().string();
    clip->relativePath = rel;
    clip->path = key;
    cache.emplace(key, clip);
    return AudioClipRef(std::move(clip));
  }
  error = "sound \"" + rel + "\" not found in assets/ or assets/generated/";
  return {};
}

AudioClipRef AudioClipRef::Load(const std::string& assetsDir, std::string_view relativePath) {
  std::string error;
  AudioClipRef clip = Load(assetsDir, relativePath, error);
  if (!clip) log::Error(error);
  return clip;
}

// Null is a valid value that clears the clip. Any other non-string is refused with the output
// untouched, while a failed load leaves it empty.
bool AudioClipRef::FromLayout(const nlohmann::json& j, AudioClipRef& out, LayoutBuild& build,
                              std::string& error) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (!j.is_string()) {
    error =
        std::string("expected a sound path such as \"audio/click.wav\", found ") + JsonTypeName(j);
    return false;
  }
  out = Load(build.assetsDir(), j.get_ref<const std::string&>(), error);
  return static_cast<bool>(out);
}

const std::string& AudioClipRef::name() const {
  // A static string, so the returned reference stays valid when there is no clip.
  static const std::string kNone;
  return clip_ ? clip_->name : kNone;
}

}  // namespace kivo
