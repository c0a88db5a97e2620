#include "engine/text/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/runtime/log.h"

namespace kivo::text {
namespace {

uint8_t Channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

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
      const int fromX = std::max(0, -ox);
      const int toX = std::min(argb->w, width - ox);
      for (int sy = std::max(0, -oy); sy < std::min(argb->h, height - oy); ++sy) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + sy * argb->pitch);
        uint8_t* target = &coverage[static_cast<size_t>(oy + sy) * width + ox];
        for (int sx = fromX; sx < toX; ++sx) {
          const unsigned a = row[sx] >> 24;
          if (a == 0) continue;
          const unsigned c = target[sx];
          target[sx] = static_cast<uint8_t>(c == 0 ? a : c + (a * (255u - c) + 127u) / 255u);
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
  std::array<uint8_t, 256> alphaOf{};
  for (int i = 0; i < 256; ++i)
    alphaOf[i] = static_cast<uint8_t>(std::lround(static_cast<float>(i) * alpha));
  out.image.rgba.resize(coverage.size() * 4);
  uint8_t* p = out.image.rgba.data();
  for (uint8_t c : coverage) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = alphaOf[c];
    p += 4;
  }
  return out;
}

}  // namespace kivo::text
