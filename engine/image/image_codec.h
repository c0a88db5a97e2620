#pragma once
// Decoding PNG and JPEG into ImageData and encoding ImageData as PNG. Failures are an empty
// result and a log line, never an exception.
//
// Pictures come from the backend, so a decode is bounded before it starts: the header's width
// and height are checked against a cap before any pixel buffer exists, a PNG whose data
// inflates past the size its header declares is refused by a counting pass that keeps nothing,
// and every decode in flight, on any thread, holds its share of one memory budget for as long
// as it runs (the PNG decoder's allocations are charged to that share and refused past it).
// PNG is decoded by stb_image, JPEG by libjpeg (turbo).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/image/image.h"

namespace kivo {

struct DecodeLimits {
  // The largest picture accepted ("maxPictureWidth", "maxPictureHeight" settings).
  int maxWidth = 4096;
  int maxHeight = 4096;
  // Bytes that all decodes in flight may hold together ("pictureDecodeBudget" setting). A
  // decode waits until its share is free; one that needs more than the whole is refused.
  size_t budgetBytes = size_t{256} << 20;
  // Read from the run's settings; call on the main loop and hand the copy to workers.
  static DecodeLimits FromSettings();
};

enum class ImageFormat { Png, Jpeg };

// What a picture's header declares, read without decoding any pixel.
struct ImageHeader {
  ImageFormat format = ImageFormat::Png;
  int width = 0;
  int height = 0;
  int channels = 0;      // samples per pixel as stored
  int bitDepth = 8;      // bits per sample
  bool layered = false;  // PNG interlaced, or progressive JPEG
  int blockWidth = 8;    // JPEG: pixels per coded block column (largest sampling times 8)
  int blockHeight = 8;
};

// The header of PNG or JPEG bytes; absent (with the reason) when the bytes are neither, or
// the header is cut short or declares an impossible picture.
std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> bytes,
                                           std::string* error = nullptr);
// Refuses a header over the size cap; otherwise the bytes its decode may hold at its peak
// (what it reserves from the budget).
std::optional<size_t> DecodeCost(const ImageHeader& header, size_t encodedBytes,
                                 const DecodeLimits& limits, std::string* error = nullptr);

// PNG or JPEG bytes (the format is told by the content) into RGBA pixels, within LIMITS.
std::optional<ImageData> DecodeImage(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                     std::string* error = nullptr);
// The same within the limits of the run's settings (read here: main loop only).
std::optional<ImageData> DecodeImage(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Whether PNG bytes would decode within LIMITS, found without making any pixel: the chunks the
// decoder needs are there and well formed, and the data inflates to exactly the rows the
// header declares, each with a known filter. About a third of the work of a decode, and no
// memory beyond a small window: a cache that stores a picture for later can check it so.
bool PngDecodes(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                std::string* error = nullptr);

// The budget as it stands: bytes held by decodes in flight, and the most held at once since
// the last reset (tests and diagnostics).
struct DecodeBudgetUse {
  size_t inUse = 0;
  size_t peak = 0;
};
DecodeBudgetUse DecodeBudgetNow();
void ResetDecodeBudgetPeak();

// The whole file in one read; absent (with the reason in ERROR) when it cannot be read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path,
                                                  std::string* error = nullptr);
// A picture shipped with the app (its assets): decoded within the run's limits, without the
// check that its data inflates within its header, which only pictures from outside need.
std::optional<ImageData> LoadImageFile(const std::string& path, std::string* error = nullptr);

// RGBA pixels as PNG.
std::optional<std::vector<uint8_t>> EncodePng(const ImageData& image, std::string* error = nullptr);
bool SavePng(const ImageData& image, const std::string& path, std::string* error = nullptr);

// A picture of the given size filled with one colour (tests, placeholders).
ImageData SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace kivo
