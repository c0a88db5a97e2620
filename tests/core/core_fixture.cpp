/*
 * Gives each core test a known starting state. The constructor installs default settings, points
 * the data folder at the harness and the base address at the scripted server; the destructor puts
 * the earlier settings back and clears the address. The helpers run frames until traffic settles
 * and build small encoded pictures in memory.
 */
#include "tests/core/core_fixture.h"

#include <chrono>
#include <thread>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "core/constants.h"
#include "engine/image/image_codec.h"
#include "engine/net/http_client.h"
#include "engine/platform/platform.h"

namespace kivo::test {

CoreTest::CoreTest() : saved(Settings::Current()) {
  Settings::Install(Settings());
  Platform::SetDataDir(h.dataDir());
  Constants::ip = server.BaseUrl();
}

CoreTest::~CoreTest() {
  Settings::Install(saved);
  Constants::ip.clear();
}

void CoreTest::Settle() {
  auto& http = net::HttpClient::For(h.world());
  // Held requests remain in flight while the server keeps them, so waiting for zero would stall a
  // test that holds one.
  h.WaitFor([&] { return http.InFlight() <= server.HeldCount(); });
}

std::string CoreTest::PngPicture(int w, int hgt) {
  auto png = EncodePng(SolidImage(w, hgt, 200, 40, 40));
  return std::string(png->begin(), png->end());
}

std::string CoreTest::JpegPicture() {
  ImageData image = SolidImage(8, 6, 30, 120, 220);
  std::string out;
  // The encoder hands its output over in pieces, so the callback appends to the string.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &out, image.width, image.height, 4, image.rgba.data(), 90);
  return out;
}

}  // namespace kivo::test
