#pragma once
// The size of the canvas the screens are laid out on: 1440 units wide and 2560 high (9:16),
// or higher on a window taller than 9:16, so a tall phone shows more of a screen's height
// (layouts anchored to the top and the bottom stretch) instead of bands above and below. A
// wider window keeps 2560 and shows the column on the backdrop beside it.
#include <algorithm>

#include "engine/runtime/math.h"

namespace kivo {

inline constexpr float kReferenceCanvasWidth = 1440;
inline constexpr float kReferenceCanvasHeight = 2560;

// The canvas height for a target of WIDTH x HEIGHT pixels.
inline float CanvasHeightFor(int width, int height) {
  if (width <= 0 || height <= 0) return kReferenceCanvasHeight;
  return std::max(kReferenceCanvasHeight,
                  kReferenceCanvasWidth * static_cast<float>(height) / static_cast<float>(width));
}

namespace detail {
inline float& CanvasHeightSlot() {
  static float height = kReferenceCanvasHeight;
  return height;
}
}  // namespace detail

// The height in use: set by whatever presents the canvas (the renderer), read by the layout.
inline float CanvasHeight() {
  return detail::CanvasHeightSlot();
}
inline void SetCanvasHeight(float height) {
  detail::CanvasHeightSlot() = std::max(kReferenceCanvasHeight, height);
}
inline Vec2 CanvasSize() {
  return {kReferenceCanvasWidth, CanvasHeight()};
}

}  // namespace kivo
