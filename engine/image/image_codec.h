#pragma once
// Decoding PNG and JPEG into ImageData and encoding ImageData as PNG. Failures are an empty
// result and a log line, never an exception.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/image/image.h"

namespace kivo {

// PNG or JPEG bytes (the format is told by the content) into RGBA pixels.
std::optional<ImageData> DecodeImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
// The whole file in one read; absent (with the reason in ERROR) when it cannot be read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error = nullptr);
std::optional<ImageData> LoadImageFile(const std::string& path, std::string* error = nullptr);

// RGBA pixels as PNG.
std::optional<std::vector<uint8_t>> EncodePng(const ImageData& image, std::string* error = nullptr);
bool SavePng(const ImageData& image, const std::string& path, std::string* error = nullptr);

// A picture of the given size filled with one colour (tests, placeholders).
ImageData SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace kivo
