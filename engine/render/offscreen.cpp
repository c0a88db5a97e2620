/*
 * Draws a world into a memory surface through SDL's software renderer, then copies the pixels out
 * as an RGBA image or a PNG file. The constructor builds the surface, the SDL renderer and the
 * Renderer in that order, as each needs the one before; a failure is logged and stops the chain,
 * so Draw and Read test the part they use. Read copies what the surface holds at that moment, so
 * it belongs after Draw.
 */
#include "engine/render/offscreen.h"

#include <SDL.h>

#include "engine/image/image_codec.h"
#include "engine/runtime/log.h"

namespace kivo {
namespace {
// Matches the textures' format, so the software renderer blits without converting.
constexpr uint32_t kSurfaceFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr int kMaxSide = 16384;
}  // namespace

OffscreenRenderer::OffscreenRenderer(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log::Error("render: offscreen size must be 1.." + std::to_string(kMaxSide) +
               " pixels a side, not " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kSurfaceFormat);
  if (!surface_) {
    log::Error(std::string("render: cannot create an offscreen surface: ") + SDL_GetError());
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    log::Error(std::string("render: cannot create the software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_);
}

OffscreenRenderer::~OffscreenRenderer() {
  renderer_.reset();  // textures before their renderer
  // The SDL renderer draws into the surface, so it is destroyed before the surface is freed.
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenRenderer::Draw(World& world) {
  if (!renderer_) return false;
  renderer_->Render(world);
  SDL_RenderPresent(sdl_);  // flushes the software renderer's queued commands
  return true;
}

std::optional<ImageData> OffscreenRenderer::Read() const {
  if (!surface_) return std::nullopt;
  ImageData image;
  image.width = surface_->w;
  image.height = surface_->h;
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  image.version = 1;
  SDL_LockSurface(surface_);
  // Surface rows are pitch bytes apart, which may be more than width * 4, while the image's rows
  // are packed: 100 pixels take exactly 400 bytes, in R, G, B, A order on any byte order.
  SDL_ConvertPixels(image.width, image.height, kSurfaceFormat, surface_->pixels, surface_->pitch,
                    SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
  SDL_UnlockSurface(surface_);
  // The surface is opaque everywhere; keep PNGs opaque whatever the blending left in alpha.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

std::optional<ImageData> RenderToImage(World& world, int width, int height) {
  OffscreenRenderer target(width, height);
  if (!target.ok()) return std::nullopt;
  return target.Render(world);
}

// False means that no image was made or that saving failed; only the save error is logged here.
bool RenderToPng(World& world, int width, int height, const std::string& path) {
  auto image = RenderToImage(world, width, height);
  if (!image) return false;
  std::string error;
  if (!SavePng(*image, path, &error)) {
    log::Error("render: screenshot not saved: " + error);
    return false;
  }
  return true;
}

}  // namespace kivo
