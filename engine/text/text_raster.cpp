#include "engine/text/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/runtime/log.h"

namespace kivo::text {
namespace {

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::optional<TextImage> RenderText(FontCache& fonts, const TextBlock& block, const Color& color) {
  Font* font = fonts.Get(block.fontPath, block.fontSize);
  if (!font) return std::nullopt;
  auto* native = static_cast<TTF_Font*>(font->Native());

  TextImage out;
  out.x = block.left;
  out.y = block.top;
  const int width = std::max(0, block.width);
  const int height = std::max(0, block.height);
  bool anything = false;
  for (const TextLine& line : block.lines) anything = anything || !line.text.empty();
  if (!anything || width == 0 || height == 0) return out;

  out.image.width = width;
  out.image.height = height;
  // Coverage first; overlapping lines (negative spacing) add up as "over" does.
  std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
  const SDL_Color white{255, 255, 255, 255};
  for (const TextLine& line : block.lines) {
    if (line.text.empty()) continue;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(native, line.text.c_str(), white);
    if (!surface) {
      log::Error(std::string("Text cannot be drawn: ") + TTF_GetError());
      return std::nullopt;
    }
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
      SDL_LockSurface(argb);
      const int ox = line.x - block.left;
      const int oy = line.y - block.top;
      for (int sy = 0; sy < argb->h; ++sy) {
        const int y = oy + sy;
        if (y < 0 || y >= height) continue;
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + sy * argb->pitch);
        for (int sx = 0; sx < argb->w; ++sx) {
          const int x = ox + sx;
          if (x < 0 || x >= width) continue;
          const unsigned a = row[sx] >> 24;
          if (a == 0) continue;
          uint8_t& c = coverage[static_cast<size_t>(y) * width + x];
          c = static_cast<uint8_t>(c + (a * (255u - c) + 127u) / 255u);
        }
      }
      SDL_UnlockSurface(argb);
      if (argb != surface) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(surface);
  }

  const uint8_t r = Channel(color.r);
  const uint8_t g = Channel(color.g);
  const uint8_t b = Channel(color.b);
  const float alpha = std::clamp(color.a, 0.0f, 1.0f);
  out.image.rgba.resize(coverage.size() * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    uint8_t* p = &out.image.rgba[i * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = static_cast<uint8_t>(std::lround(static_cast<float>(coverage[i]) * alpha));
  }
  return out;
}

}  // namespace kivo::text
