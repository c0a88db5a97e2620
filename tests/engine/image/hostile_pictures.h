#pragma once
// Pictures a hostile backend could send, built byte by byte: a PNG whose header declares
// any size with any zlib stream behind it, and a JPEG frame header of any size.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::test {

inline void PutBigEndian32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

inline void PngChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian32(out, static_cast<uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// zlib bytes of RAW_SIZE zero bytes (filter "none", black pixels), made in pieces so a stream
// that inflates to a gigabyte never exists uncompressed.
inline std::string ZeroStream(size_t rawSize) {
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  std::vector<unsigned char> zeros(1 << 20, 0), out(1 << 16);
  std::string result;
  size_t left = rawSize;
  do {
    const size_t n = std::min(left, zeros.size());
    left -= n;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(n);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      result.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (left > 0);
  deflateEnd(&z);
  return result;
}

// A grey 8-bit PNG that declares WIDTH x HEIGHT and carries IDAT as its data.
inline std::string GreyPng(uint32_t width, uint32_t height, const std::string& idat) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBigEndian32(ihdr, width);
  PutBigEndian32(ihdr, height);
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "IDAT", idat);
  PngChunk(png, "IEND", "");
  return png;
}

// A well-formed grey PNG of WIDTH x HEIGHT (all black).
inline std::string HonestGreyPng(uint32_t width, uint32_t height) {
  return GreyPng(width, height, ZeroStream(static_cast<size_t>(width + 1) * height));
}

// The start of a baseline JPEG whose frame header declares WIDTH x HEIGHT, three components.
inline std::string JpegFrame(uint16_t width, uint16_t height) {
  std::string j("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
  j.push_back(static_cast<char>(height >> 8));
  j.push_back(static_cast<char>(height & 0xFF));
  j.push_back(static_cast<char>(width >> 8));
  j.push_back(static_cast<char>(width & 0xFF));
  j += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  j += std::string("\xFF\xD9", 2);
  return j;
}

}  // namespace kivo::test
