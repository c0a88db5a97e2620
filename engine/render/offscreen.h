#pragma once
// Rendering a world to a picture with SDL's software renderer on a memory surface. Needs no
// display, no window and no video driver, so it works in tests, CI and headless runs.
#include <memory>
#include <optional>
#include <string>

#include "engine/image/image.h"
#include "engine/render/renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace kivo {

class World;

// A surface and renderer kept between frames (textures stay uploaded): screenshots of many
// frames, benchmarks.
class OffscreenRenderer {
 public:
  OffscreenRenderer(int width, int height);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  // Draws one frame of the world onto the surface.
  bool Draw(World& world);
  // The surface as RGBA pixels.
  std::optional<ImageData> Read() const;
  std::optional<ImageData> Render(World& world) { return Draw(world) ? Read() : std::nullopt; }
  Renderer* renderer() { return renderer_.get(); }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

// One frame of the world at width x height pixels, as a picture or a PNG file. Absent or
// false (with a log line) when the size is unusable or the file cannot be written.
std::optional<ImageData> RenderToImage(World& world, int width, int height);
bool RenderToPng(World& world, int width, int height, const std::string& path);

}  // namespace kivo
