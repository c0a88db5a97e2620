#pragma once
// Writes small PCM WAV files of a chosen length for clip tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kivo::test {

struct WavSpec {
  int rate = 8000;
  int channels = 1;
  int bits = 16;
  long long frames = 4000;
  bool listChunkFirst = false;   // an odd-sized chunk before "fmt "
  long long announcedExtra = 0;  // data chunk claims this many more bytes than it holds
};

inline void WriteWav(const std::filesystem::path& path, const WavSpec& s) {
  std::filesystem::create_directories(path.parent_path());
  auto u32 = [](std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [](std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>(v >> 8);
  };
  uint16_t block = static_cast<uint16_t>(s.channels * s.bits / 8);
  uint32_t dataBytes = static_cast<uint32_t>(s.frames * block);
  std::string body = "WAVE";
  if (s.listChunkFirst) {
    body += "LIST";
    u32(body, 3);
    body += std::string("abc") + '\0';  // padded to even
  }
  body += "fmt ";
  u32(body, 16);
  u16(body, 1);
  u16(body, static_cast<uint16_t>(s.channels));
  u32(body, static_cast<uint32_t>(s.rate));
  u32(body, static_cast<uint32_t>(s.rate) * block);
  u16(body, block);
  u16(body, static_cast<uint16_t>(s.bits));
  body += "data";
  u32(body, dataBytes + static_cast<uint32_t>(s.announcedExtra));
  body += std::string(dataBytes, '\0');
  std::string file = "RIFF";
  u32(file, static_cast<uint32_t>(body.size()));
  file += body;
  std::ofstream(path, std::ios::binary) << file;
}

}  // namespace kivo::test
