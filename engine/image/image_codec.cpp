#include "engine/image/image_codec.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/runtime/log.h"

// The decoder and encoder are compiled here with internal linkage so another module that
// also embeds them cannot clash at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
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

}  // namespace

std::optional<ImageData> DecodeImage(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    Fail(error, "image: no bytes to decode");
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                          &channels, 4);
  if (!pixels) {
    Fail(error, std::string("image: cannot decode (") + stbi_failure_reason() + ")");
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

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::streamoff size = in.tellg();
  in.seekg(0);
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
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
  auto image = DecodeImage(*bytes, &why);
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
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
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
