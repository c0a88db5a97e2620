/*
 * Draws each non-empty line of a block with SDL_ttf, merges the glyph alpha into one coverage
 * buffer and turns that into RGBA pixels of a single colour. Line positions are shifted by the
 * block's left and top, so the image starts at the block's corner and its x and y carry that
 * offset. Colour comes last: the text is rendered in white and just its alpha is read.
 */
#include "engine/text/text_raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/runtime/log.h"

namespace kivo::text {
namespace {

// Values outside 0 to 1 are clamped first; 0.5 becomes 128.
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
  // Nothing to draw is a success: the caller gets an empty image with the position set.
  if (!anything || width == 0 || height == 0) return out;

  // Lines are rendered first: SDL_ttf's lines can reach below the font's height (low Arabic
  // letters at the end of a word), so the picture grows to hold every rendered pixel.
  struct Rendered {
    // Owned by this function: freeAll must run on each way out once surfaces are collected.
    SDL_Surface* surface;
    int ox, oy;
  };
  std::vector<Rendered> rendered;
  auto freeAll = [&] {
    for (auto& r : rendered) SDL_FreeSurface(r.surface);
  };
  const SDL_Color white{255, 255, 255, 255};
  int fullWidth = width, fullHeight = height;
  for (const TextLine& line : block.lines) {
    if (line.text.empty()) continue;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(native, line.text.c_str(), white);
    if (!surface) {
      log::Error(std::string("Text cannot be drawn: ") + TTF_GetError());
      freeAll();
      return std::nullopt;
    }
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb != surface) SDL_FreeSurface(surface);
    if (!argb) continue;
    Rendered r{argb, line.x - block.left, line.y - block.top};
    fullWidth = std::max(fullWidth, r.ox + argb->w);
    fullHeight = std::max(fullHeight, r.oy + argb->h);
    rendered.push_back(r);
  }

  out.image.width = fullWidth;
  out.image.height = fullHeight;
  // Coverage first; overlapping lines (negative spacing) add up as "over" does.
  std::vector<uint8_t> coverage(static_cast<size_t>(fullWidth) * fullHeight, 0);
  for (const Rendered& r : rendered) {
    SDL_Surface* argb = r.surface;
    SDL_LockSurface(argb);
    // Clipped to the image, so a negative ox would skip source columns instead of writing before
    // the row.
    const int fromX = std::max(0, -r.ox);
    const int toX = std::min(argb->w, fullWidth - r.ox);
    for (int sy = std::max(0, -r.oy); sy < std::min(argb->h, fullHeight - r.oy); ++sy) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(argb->pixels) + sy * argb->pitch);
      uint8_t* target = &coverage[static_cast<size_t>(r.oy + sy) * fullWidth + r.ox];
      for (int sx = fromX; sx < toX; ++sx) {
        const unsigned a = row[sx] >> 24;
        if (a == 0) continue;
        const unsigned c = target[sx];
        // Two overlapping alphas of 128 give 128 + (128 * 127 + 127) / 255 = 192. The result
        // cannot pass 255, so the cast loses nothing.
        target[sx] = static_cast<uint8_t>(c == 0 ? a : c + (a * (255u - c) + 127u) / 255u);
      }
    }
    SDL_UnlockSurface(argb);
  }
  freeAll();

  const uint8_t r = Channel(color.r);
  const uint8_t g = Channel(color.g);
  const uint8_t b = Channel(color.b);
  const float alpha = std::clamp(color.a, 0.0f, 1.0f);
  // The table does the float rounding once per coverage value instead of once per pixel: at alpha
  // 0.5, coverage 200 becomes 100.
  std::array<uint8_t, 256> alphaOf{};
  for (int i = 0; i < 256; ++i)
    alphaOf[i] = static_cast<uint8_t>(std::lround(static_cast<float>(i) * alpha));
  out.image.rgba.resize(coverage.size() * 4);
  uint8_t* p = out.image.rgba.data();
  for (uint8_t c : coverage) {
    // Colour is not multiplied by alpha and is written even at zero coverage.
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = alphaOf[c];
    p += 4;
  }
  return out;
}

}  // namespace kivo::text
