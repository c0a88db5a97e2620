#include "engine/image/image_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"

// After <cstdio>: libjpeg's header uses FILE and size_t without including them.
#include <jpeglib.h>

namespace kivo::image_detail {

// The share of the decode budget that the decode running on this thread may hold. Every
// allocation of the decoder is charged to it, and refused once it would go past it.
struct DecodeArena {
  size_t allowance = 0;
  size_t used = 0;
};
thread_local DecodeArena* tArena = nullptr;

// Each block carries its size in front, so a free credits the arena with what it held.
constexpr size_t kBlockHeader = 16;  // keeps malloc's alignment for the decoder's buffers

void* ArenaMalloc(size_t n) {
  DecodeArena* arena = tArena;
  if (n > SIZE_MAX - kBlockHeader) return nullptr;
  if (arena && n > arena->allowance - std::min(arena->allowance, arena->used)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(n + kBlockHeader));
  if (!block) return nullptr;
  std::memcpy(block, &n, sizeof n);
  if (arena) arena->used += n;
  return block + kBlockHeader;
}

void ArenaFree(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kBlockHeader;
  size_t n = 0;
  std::memcpy(&n, block, sizeof n);
  if (DecodeArena* arena = tArena) arena->used -= std::min(arena->used, n);
  std::free(block);
}

void* ArenaRealloc(void* p, size_t n) {
  if (!p) return ArenaMalloc(n);
  unsigned char* block = static_cast<unsigned char*>(p) - kBlockHeader;
  size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  DecodeArena* arena = tArena;
  if (n > SIZE_MAX - kBlockHeader) return nullptr;
  if (arena && n > old && n - old > arena->allowance - std::min(arena->allowance, arena->used))
    return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, n + kBlockHeader));
  if (!grown) return nullptr;
  std::memcpy(grown, &n, sizeof n);
  if (arena) arena->used = arena->used - std::min(arena->used, old) + n;
  return grown + kBlockHeader;
}

}  // namespace kivo::image_detail

// The PNG decoder and the encoder are compiled here with internal linkage so another module that
// also embeds them cannot clash at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MALLOC(n) ::kivo::image_detail::ArenaMalloc(n)
#define STBI_REALLOC(p, n) ::kivo::image_detail::ArenaRealloc(p, n)
#define STBI_FREE(p) ::kivo::image_detail::ArenaFree(p)
// The decoder's internal consistency checks are for its own development; built without NDEBUG
// (the sanitizer and fuzz builds) they would abort the app on a hostile picture, so every
// build treats them as release builds do: the decode goes on and fails or gives wrong pixels.
#define STBI_ASSERT(x) ((void)0)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace kivo {
namespace {

void Fail(std::string* error, const std::string& text) {
  log::Warning(text);
  if (error) *error = text;
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Sizes that saturate instead of wrapping, so a huge header can only look too big.
size_t Mul(size_t a, size_t b) {
  return (a != 0 && b > SIZE_MAX / a) ? SIZE_MAX : a * b;
}
size_t Add(size_t a, size_t b) {
  return b > SIZE_MAX - a ? SIZE_MAX : a + b;
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t BigEndian16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

std::optional<ImageHeader> PngHeader(std::span<const uint8_t> b, std::string& why) {
  // Signature, then IHDR first: length 13, type, then the 13 bytes.
  if (b.size() < 8 + 8 + 13) {
    why = "PNG header cut short";
    return std::nullopt;
  }
  if (BigEndian32(&b[8]) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) {
    why = "PNG does not start with its IHDR header";
    return std::nullopt;
  }
  const uint8_t* d = &b[16];
  ImageHeader h;
  h.format = ImageFormat::Png;
  uint32_t w = BigEndian32(d), ht = BigEndian32(d + 4);
  if (w == 0 || ht == 0 || w > INT_MAX || ht > INT_MAX) {
    why = "PNG declares an impossible size";
    return std::nullopt;
  }
  h.width = static_cast<int>(w);
  h.height = static_cast<int>(ht);
  h.bitDepth = d[8];
  const int colour = d[9];
  auto depthIn = [&](std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), h.bitDepth) != allowed.end();
  };
  bool ok = false;
  switch (colour) {
    case 0:
      h.channels = 1, ok = depthIn({1, 2, 4, 8, 16});
      break;
    case 2:
      h.channels = 3, ok = depthIn({8, 16});
      break;
    case 3:
      h.channels = 1, ok = depthIn({1, 2, 4, 8});
      break;
    case 4:
      h.channels = 2, ok = depthIn({8, 16});
      break;
    case 6:
      h.channels = 4, ok = depthIn({8, 16});
      break;
    default:
      break;
  }
  if (!ok || d[10] != 0 || d[11] != 0 || d[12] > 1) {
    why = "PNG header declares an unknown kind of picture";
    return std::nullopt;
  }
  h.layered = d[12] == 1;
  return h;
}

std::optional<ImageHeader> JpegHeader(std::span<const uint8_t> b, std::string& why) {
  size_t at = 2;
  while (true) {
    // Markers may be padded with any number of 0xFF.
    if (at >= b.size() || b[at] != 0xFF) {
      why = "JPEG markers broken before the frame header";
      return std::nullopt;
    }
    while (at < b.size() && b[at] == 0xFF) ++at;
    if (at >= b.size()) break;
    const uint8_t marker = b[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
      why = "JPEG has no frame header before its data";
      return std::nullopt;
    }
    if (at + 2 > b.size()) break;
    const size_t length = BigEndian16(&b[at]);
    if (length < 2 || at + length > b.size()) break;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      at += length;
      continue;
    }
    if (marker > 0xC2) {
      why = "JPEG of a kind the decoder does not read";
      return std::nullopt;
    }
    const uint8_t* d = &b[at + 2];
    if (length < 8) break;
    ImageHeader h;
    h.format = ImageFormat::Jpeg;
    h.bitDepth = d[0];
    h.height = BigEndian16(d + 1);
    h.width = BigEndian16(d + 3);
    h.channels = d[5];
    h.layered = marker == 0xC2;
    if (h.bitDepth != 8 || h.width == 0 || h.height == 0 ||
        (h.channels != 1 && h.channels != 3 && h.channels != 4) ||
        length < 8 + 3 * static_cast<size_t>(h.channels)) {
      why = "JPEG frame header declares an impossible picture";
      return std::nullopt;
    }
    int hMax = 1, vMax = 1;
    for (int c = 0; c < h.channels; ++c) {
      const int hs = d[6 + 3 * c + 1] >> 4, vs = d[6 + 3 * c + 1] & 15;
      if (hs < 1 || hs > 4 || vs < 1 || vs > 4) {
        why = "JPEG frame header declares impossible sampling";
        return std::nullopt;
      }
      hMax = std::max(hMax, hs);
      vMax = std::max(vMax, vs);
    }
    h.blockWidth = 8 * hMax;
    h.blockHeight = 8 * vMax;
    return h;
  }
  why = "JPEG header cut short";
  return std::nullopt;
}

// The bytes a PNG's header says its pixel data inflates to: per row a filter byte and the
// packed samples; an interlaced picture has seven passes of smaller rows.
size_t PngRawSize(const ImageHeader& h) {
  const size_t w = static_cast<size_t>(h.width), ht = static_cast<size_t>(h.height);
  const size_t bits = static_cast<size_t>(h.channels) * static_cast<size_t>(h.bitDepth);
  auto rows = [&](size_t pw, size_t ph) { return pw && ph ? ph * (1 + (pw * bits + 7) / 8) : 0; };
  if (!h.layered) return rows(w, ht);
  static constexpr size_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kY0[7] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr size_t kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
  size_t total = 0;
  for (int p = 0; p < 7; ++p) {
    const size_t pw = w > kX0[p] ? (w - kX0[p] + kDx[p] - 1) / kDx[p] : 0;
    const size_t ph = ht > kY0[p] ? (ht - kY0[p] + kDy[p] - 1) / kDy[p] : 0;
    total += rows(pw, ph);
  }
  return total;
}

enum class Inflated { Ended, Stopped, Broken, Unfinished, Unchecked };

// Inflates the PNG's data, its IDAT chunks in order, through a small window that is thrown
// away, handing each piece to TAKE (false stops). A chunk longer than the bytes left ends the
// walk, as it ends the decoder's. Neither checks the stream's checksum.
template <typename Take>
Inflated InflateData(std::span<const uint8_t> b, Take take) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Inflated::Unchecked;
  inflateValidate(&z, 0);
  unsigned char window[16384];
  Inflated result = Inflated::Unfinished;
  for (size_t at = 8; at + 8 <= b.size() && result == Inflated::Unfinished;) {
    const size_t length = BigEndian32(&b[at]);
    const bool idat = std::memcmp(&b[at + 4], "IDAT", 4) == 0;
    if (std::memcmp(&b[at + 4], "IEND", 4) == 0) break;
    const size_t begin = at + 8;
    if (length > b.size() - begin) break;
    at = begin + length + 4;
    if (!idat) continue;
    z.next_in = const_cast<Bytef*>(b.data() + begin);
    z.avail_in = static_cast<uInt>(length);
    while (z.avail_in > 0 && result == Inflated::Unfinished) {
      z.next_out = window;
      z.avail_out = sizeof window;
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (!take(std::span<const uint8_t>(window, sizeof window - z.avail_out)))
        result = Inflated::Stopped;
      else if (rc == Z_STREAM_END)
        result = Inflated::Ended;
      else if (rc != Z_OK)
        result = Inflated::Broken;
    }
  }
  inflateEnd(&z);
  return result;
}

// Counts what the PNG's data inflates to: a stream that gives more than the header declares
// is refused before the decoder inflates it for real. A broken stream is left to the decoder,
// which says so itself.
bool PngInflatesWithin(std::span<const uint8_t> b, size_t declared, std::string& why) {
  size_t produced = 0;
  const Inflated r = InflateData(b, [&](std::span<const uint8_t> piece) {
    produced += piece.size();
    return produced <= declared;
  });
  if (r == Inflated::Unchecked) why = "cannot check the PNG's data";
  if (r == Inflated::Stopped) why = "the picture's data is larger than its header declares";
  return r != Inflated::Stopped && r != Inflated::Unchecked;
}

// Checks the PNG's inflated data against the rows the header declares: exactly their size,
// and a known filter (0 to 4) in front of every row of every pass.
bool PngRowsAreWhole(std::span<const uint8_t> b, const ImageHeader& h, std::string& why) {
  const size_t w = static_cast<size_t>(h.width), ht = static_cast<size_t>(h.height);
  const size_t bits = static_cast<size_t>(h.channels) * static_cast<size_t>(h.bitDepth);
  static constexpr size_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kY0[7] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr size_t kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
  // The passes' row lengths and counts, in stream order (one pass when not interlaced).
  std::vector<std::pair<size_t, size_t>> passes;
  if (!h.layered) {
    passes.emplace_back(1 + (w * bits + 7) / 8, ht);
  } else {
    for (int p = 0; p < 7; ++p) {
      const size_t pw = w > kX0[p] ? (w - kX0[p] + kDx[p] - 1) / kDx[p] : 0;
      const size_t ph = ht > kY0[p] ? (ht - kY0[p] + kDy[p] - 1) / kDy[p] : 0;
      if (pw && ph) passes.emplace_back(1 + (pw * bits + 7) / 8, ph);
    }
  }
  size_t pass = 0, rowsLeft = passes.empty() ? 0 : passes[0].second;
  size_t nextFilter = 0;  // stream offset of the next row's filter byte
  size_t produced = 0;
  const size_t declared = PngRawSize(h);
  const Inflated r = InflateData(b, [&](std::span<const uint8_t> piece) {
    if (piece.size() > declared - produced) {
      why = "the picture's data is larger than its header declares";
      return false;
    }
    for (; pass < passes.size() && nextFilter < produced + piece.size();) {
      if (piece[nextFilter - produced] > 4) {
        why = "a row of the picture has an unknown filter";
        return false;
      }
      nextFilter += passes[pass].first;
      if (--rowsLeft == 0 && ++pass < passes.size()) rowsLeft = passes[pass].second;
    }
    produced += piece.size();
    return true;
  });
  if (r == Inflated::Stopped) return false;
  if (r == Inflated::Unchecked) {
    why = "cannot check the PNG's data";
    return false;
  }
  if (r == Inflated::Broken) {
    why = "the picture's data is broken";
    return false;
  }
  if (produced != declared) {
    why = "the picture's data is shorter than its header declares";
    return false;
  }
  return true;
}

// The PNG without its empty IDAT chunks (legal, but the decoder copies an empty chunk to a
// null buffer), or none when it has none.
std::optional<std::vector<uint8_t>> WithoutEmptyData(std::span<const uint8_t> b) {
  std::vector<std::pair<size_t, size_t>> keep;  // spans of bytes to keep
  bool found = false;
  size_t from = 0;
  for (size_t at = 8; at + 8 <= b.size();) {
    const size_t length = BigEndian32(&b[at]);
    if (length == 0 && std::memcmp(&b[at + 4], "IDAT", 4) == 0) {
      keep.emplace_back(from, at);
      from = std::min(at + 12, b.size());  // its checksum may be cut off
      found = true;
    }
    if (length > b.size() - at - 8) break;
    at += 12 + length;
  }
  if (!found) return std::nullopt;
  keep.emplace_back(from, b.size());
  std::vector<uint8_t> out;
  out.reserve(b.size());
  for (auto [begin, end] : keep) out.insert(out.end(), b.begin() + begin, b.begin() + end);
  return out;
}

// One budget for every decode of the process, whichever thread runs it.
class Budget {
 public:
  static Budget& Shared() {
    static Budget budget;
    return budget;
  }
  bool Acquire(size_t n, size_t total) {
    std::unique_lock lock(mutex_);
    if (n > total) return false;
    freed_.wait(lock, [&] { return inUse_ <= total - n; });
    inUse_ += n;
    peak_ = std::max(peak_, inUse_);
    return true;
  }
  void Release(size_t n) {
    {
      std::lock_guard lock(mutex_);
      inUse_ -= std::min(inUse_, n);
    }
    freed_.notify_all();
  }
  DecodeBudgetUse Now() {
    std::lock_guard lock(mutex_);
    return {inUse_, peak_};
  }
  void ResetPeak() {
    std::lock_guard lock(mutex_);
    peak_ = inUse_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  size_t inUse_ = 0;
  size_t peak_ = 0;
};

size_t SizeSetting(std::string_view key, size_t fallback) {
  auto text = Settings::Current().Get(key);
  if (!text || text->empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text->c_str(), &end, 10);
  if (errno != 0 || end != text->c_str() + text->size() || v == 0 || (*text)[0] == '-')
    return fallback;
  return static_cast<size_t>(std::min<unsigned long long>(v, SIZE_MAX));
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// into JpegInto, and the decode fails with libjpeg's message.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JpegExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// Warnings (a stream cut short is filled in grey) are not worth a log line per picture.
void JpegQuiet(j_common_ptr, int) {}

// Decodes into OUT, WIDTH x HEIGHT x 4 bytes made by the caller: only plain C objects live
// across the jump, so none is left half destroyed. CMYK pictures come out as CMYK samples.
bool JpegInto(std::span<const uint8_t> bytes, int width, int height, uint8_t* out, bool& cmyk,
              char (&message)[JMSG_LENGTH_MAX]) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegExit;
  failure.manager.emit_message = JpegQuiet;
  if (setjmp(failure.jump)) {
    (*info.err->format_message)(reinterpret_cast<j_common_ptr>(&info), message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  cmyk = info.num_components == 4;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (static_cast<int>(info.output_width) != width ||
      static_cast<int>(info.output_height) != height || info.output_components != 4) {
    std::snprintf(message, sizeof message, "the decoded size differs from the header's");
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out + static_cast<size_t>(width) * 4 * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// JPEG goes through libjpeg (turbo): stb's bundled decoder's Huffman decoding reads outside
// its tables on crafted streams. The header and the budget were checked first, so the pixels
// are made at the size the header declares.
std::optional<ImageData> DecodeJpeg(std::span<const uint8_t> bytes, const ImageHeader& header,
                                    std::string& why) {
  ImageData image;
  image.width = header.width;
  image.height = header.height;
  image.rgba.resize(static_cast<size_t>(header.width) * header.height * 4);
  bool cmyk = false;
  char message[JMSG_LENGTH_MAX] = {};
  if (!JpegInto(bytes, header.width, header.height, image.rgba.data(), cmyk, message)) {
    why = "image: cannot decode (" + std::string(message) + ")";
    return std::nullopt;
  }
  // CMYK as Adobe writes it (inverted samples): each colour is its sample times black's.
  if (cmyk)
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      const unsigned k = image.rgba[i + 3];
      for (size_t c = 0; c < 3; ++c)
        image.rgba[i + c] = static_cast<uint8_t>(image.rgba[i + c] * k / 255);
      image.rgba[i + 3] = 255;
    }
  image.version = 1;
  return image;
}

}  // namespace

DecodeLimits DecodeLimits::FromSettings() {
  DecodeLimits l;
  l.maxWidth = static_cast<int>(
      std::min<size_t>(SizeSetting("maxPictureWidth", static_cast<size_t>(l.maxWidth)), INT_MAX));
  l.maxHeight = static_cast<int>(
      std::min<size_t>(SizeSetting("maxPictureHeight", static_cast<size_t>(l.maxHeight)), INT_MAX));
  l.budgetBytes = SizeSetting("pictureDecodeBudget", l.budgetBytes);
  return l;
}

std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> bytes, std::string* error) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::string why;
  std::optional<ImageHeader> header;
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0)
    header = PngHeader(bytes, why);
  else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    header = JpegHeader(bytes, why);
  } else
    why = "not a PNG or JPEG picture";
  if (!header && error) *error = "image: " + why;
  return header;
}

std::optional<size_t> DecodeCost(const ImageHeader& h, size_t encodedBytes,
                                 const DecodeLimits& limits, std::string* error) {
  if (h.width <= 0 || h.height <= 0 || h.width > limits.maxWidth || h.height > limits.maxHeight) {
    if (error)
      *error = "image: " + std::to_string(h.width) + " x " + std::to_string(h.height) +
               " is larger than the " + std::to_string(limits.maxWidth) + " x " +
               std::to_string(limits.maxHeight) + " accepted";
    return std::nullopt;
  }
  const size_t w = static_cast<size_t>(h.width), ht = static_cast<size_t>(h.height);
  const size_t channels = static_cast<size_t>(std::max(1, h.channels));
  const size_t rgba = Mul(Mul(w, ht), 4);
  // The decoder's buffers at each stage it goes through; the peak is the largest stage.
  // The last stage is ours: the decoder's pixels and their copy in ImageData.
  size_t peak = Mul(rgba, 2);
  if (h.format == ImageFormat::Png) {
    const size_t wide = Mul(rgba, h.bitDepth == 16 ? 2 : 1);
    size_t raw = Mul(Add(Mul(Mul(w, channels), static_cast<size_t>(h.bitDepth)), 7) / 8 + 1, ht);
    // Interlaced passes each start their rows with a filter byte of their own.
    if (h.layered) raw = Add(raw, Add(Mul(ht, 16), 64));
    const size_t compressed = Add(Mul(encodedBytes, 2), 4096);
    peak = std::max({peak, Add(compressed, raw), Add(raw, Mul(wide, h.layered ? 2 : 1)),
                     Mul(wide, 2), Add(wide, rgba)});
  } else {
    const auto padded = [](size_t v, int block) {
      const size_t b = static_cast<size_t>(block);
      return Mul((v + b - 1) / b, b);
    };
    const size_t plane = Add(Mul(padded(w, h.blockWidth), padded(ht, h.blockHeight)), 64);
    // Progressive pictures keep every coefficient (two bytes a sample) besides the planes.
    const size_t planes = Mul(Mul(plane, channels), h.layered ? 3 : 1);
    // The decoder's planes and the picture it fills, then that picture turned RGBA.
    peak = std::max({peak, Add(planes, rgba), Mul(rgba, 2)});
  }
  // The decoder's own state (tables, contexts).
  const size_t cost = Add(peak, size_t{256} << 10);
  if (cost > limits.budgetBytes) {
    if (error)
      *error = "image: " + std::to_string(h.width) + " x " + std::to_string(h.height) + " needs " +
               std::to_string(cost) + " bytes to decode, more than the budget of " +
               std::to_string(limits.budgetBytes);
    return std::nullopt;
  }
  return cost;
}

std::optional<ImageData> DecodeImage(std::span<const uint8_t> bytes, std::string* error) {
  return DecodeImage(bytes, DecodeLimits::FromSettings(), error);
}

namespace {
std::optional<ImageData> Decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                bool ownFile, std::string* error);
}  // namespace

std::optional<ImageData> DecodeImage(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                     std::string* error) {
  return Decode(bytes, limits, false, error);
}

namespace {
std::optional<ImageData> Decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                bool ownFile, std::string* error) {
  if (bytes.empty()) {
    Fail(error, "image: no bytes to decode");
    return std::nullopt;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    Fail(error, "image: too many bytes to decode");
    return std::nullopt;
  }
  std::string why;
  std::optional<ImageHeader> header = ReadImageHeader(bytes, &why);
  std::optional<size_t> cost =
      header ? DecodeCost(*header, bytes.size(), limits, &why) : std::nullopt;
  // The app's own pictures skip the counting pass, which costs as much as the decode: their
  // data is ours, and the decode's share of the budget still bounds what they may hold.
  if (cost && header->format == ImageFormat::Png && !ownFile &&
      !PngInflatesWithin(bytes, PngRawSize(*header), why)) {
    why = "image: " + why;
    cost.reset();
  }
  if (!cost) {
    Fail(error, why);
    return std::nullopt;
  }
  Budget& budget = Budget::Shared();
  if (!budget.Acquire(*cost, limits.budgetBytes)) {
    Fail(error, "image: the decode budget is smaller than one picture");
    return std::nullopt;
  }
  struct Share {
    Budget& budget;
    size_t bytes;
    image_detail::DecodeArena arena;
    Share(Budget& b, size_t n) : budget(b), bytes(n) {
      arena.allowance = n;
      image_detail::tArena = &arena;
    }
    ~Share() {
      image_detail::tArena = nullptr;
      budget.Release(bytes);
    }
  } share(budget, *cost);

  if (header->format == ImageFormat::Jpeg) {
    std::optional<ImageData> image = DecodeJpeg(bytes, *header, why);
    if (!image) Fail(error, why);
    return image;
  }
  std::optional<std::vector<uint8_t>> cleaned = WithoutEmptyData(bytes);
  if (cleaned) bytes = *cleaned;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    const std::string reason = stbi_failure_reason() ? stbi_failure_reason() : "unknown";
    // Running out of the picture's share means its data inflates past what the header says.
    Fail(error, reason == "outofmem"
                    ? "image: the picture's data is larger than its header declares"
                    : "image: cannot decode (" + reason + ")");
    return std::nullopt;
  }
  if (w != header->width || h != header->height) {
    stbi_image_free(pixels);
    Fail(error, "image: the decoded size differs from the header's");
    return std::nullopt;
  }
  ImageData image;
  image.width = w;
  image.height = h;
  image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  image.version = 1;
  stbi_image_free(pixels);
  return image;
}
}  // namespace

bool PngDecodes(std::span<const uint8_t> b, const DecodeLimits& limits, std::string* error) {
  std::string why;
  std::optional<ImageHeader> header = ReadImageHeader(b, &why);
  if (header && header->format != ImageFormat::Png) {
    why = "image: not a PNG picture";
    header.reset();
  }
  // The size caps and the budget: a picture that could never decode here is not valid here.
  bool ok = header && DecodeCost(*header, b.size(), limits, &why);
  // The chunks, walked as the decoder walks them: IHDR first (read above), a palette before
  // the data of a palette picture, transparency before the data, an end chunk, and no critical
  // chunk the decoder does not know.
  const bool palette = ok && header->channels == 1 && b[16 + 9] == 3;
  size_t paletteLength = 0, dataBytes = 0;
  bool sawEnd = false;
  for (size_t at = 8 + 25; ok && at + 8 <= b.size();) {
    const size_t length = BigEndian32(&b[at]);
    const uint8_t* type = &b[at + 4];
    const size_t begin = at + 8;
    if (length > b.size() - begin || b.size() - begin - length < 4) {
      why = "image: the picture is cut short";
      ok = false;
      break;
    }
    at = begin + length + 4;
    auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (is("IEND")) {
      sawEnd = true;
      break;
    }
    if (is("IDAT")) {
      if (palette && paletteLength == 0) {
        why = "image: a palette picture without its palette";
        ok = false;
      }
      dataBytes += length;
    } else if (is("PLTE")) {
      if (length > 256 * 3 || length % 3 != 0) {
        why = "image: an invalid palette";
        ok = false;
      }
      paletteLength = length / 3;
    } else if (is("tRNS")) {
      const size_t samples = header->channels == 1 && !palette ? 1 : 3;
      if (dataBytes > 0 || (palette && (paletteLength == 0 || length > paletteLength)) ||
          (!palette &&
           ((header->channels != 1 && header->channels != 3) || length != samples * 2))) {
        why = "image: invalid transparency";
        ok = false;
      }
    } else if (is("IHDR") || is("CgBI") || (type[0] & 0x20) == 0) {
      why = "image: a chunk the decoder does not read";
      ok = false;
    }
  }
  if (ok && (!sawEnd || dataBytes == 0)) {
    why = sawEnd ? "image: the picture has no data" : "image: the picture is cut short";
    ok = false;
  }
  if (ok && !PngRowsAreWhole(b, *header, why)) {
    why = "image: " + why;
    ok = false;
  }
  if (!ok) Fail(error, why);
  return ok;
}

DecodeBudgetUse DecodeBudgetNow() {
  return Budget::Shared().Now();
}
void ResetDecodeBudgetPeak() {
  Budget::Shared().ResetPeak();
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::streamoff size = in.tellg();
  in.seekg(0);
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  if (size < 0 ||
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    if (error) *error = "read failed for " + path;
    return std::nullopt;
  }
  return bytes;
}

std::optional<ImageData> LoadImageFile(const std::string& path, std::string* error) {
  std::string why;
  auto bytes = ReadFileBytes(path, &why);
  if (!bytes) {
    Fail(error, "image: " + why);
    return std::nullopt;
  }
  auto image = Decode(*bytes, DecodeLimits::FromSettings(), true, &why);
  if (!image) {
    if (error) *error = why + ": " + path;
    return std::nullopt;
  }
  return image;
}

std::optional<std::vector<uint8_t>> EncodePng(const ImageData& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    Fail(error, "image: cannot encode a picture whose size and pixels disagree");
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  if (!stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4)) {
    Fail(error, "image: PNG encoding failed");
    return std::nullopt;
  }
  return out;
}

bool SavePng(const ImageData& image, const std::string& path, std::string* error) {
  auto bytes = EncodePng(image, error);
  if (!bytes) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
  out.close();
  if (!out) {
    Fail(error, "image: cannot write " + path);
    return false;
  }
  return true;
}

ImageData SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  ImageData image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = r;
    image.rgba[i + 1] = g;
    image.rgba[i + 2] = b;
    image.rgba[i + 3] = a;
  }
  image.version = 1;
  return image;
}

}  // namespace kivo
