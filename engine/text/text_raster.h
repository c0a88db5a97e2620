#pragma once
// Rasterises a laid-out text block to RGBA pixels (anti-aliased, blended), ready for the
// renderer to upload as a texture.
#include <optional>

#include "engine/image/image.h"
#include "engine/runtime/math.h"
#include "engine/text/text_layout.h"

namespace kivo::text {

struct TextImage {
  ImageData image;  // the block's bounding box; 0 x 0 for a text with nothing to draw
  int x = 0;        // where the image's top-left corner goes, from the box's top-left
  int y = 0;
};

// Pixels carry the colour with the glyphs' coverage times its alpha. Absent when the font
// cannot be opened or the font library fails (logged).
std::optional<TextImage> RenderText(FontCache& fonts, const TextBlock& block, const Color& color);

}  // namespace kivo::text
