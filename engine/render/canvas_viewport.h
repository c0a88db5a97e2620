#pragma once
// How the reference canvas (1440 x 2560 units, origin bottom-left, y up) sits on a target of
// some pixel size. The canvas is scaled uniformly to fit and centred; the rest of the target
// is letterbox. Uniform fit keeps every screen element visible and undistorted on any
// window, and the screens are laid out for the canvas alone, so nothing needs to know the
// target's aspect; a phone-shaped window (9:16, like the default 450 x 800) has no bars.
#include "engine/runtime/math.h"

namespace kivo {

inline constexpr float kCanvasWidth = 1440;
inline constexpr float kCanvasHeight = 2560;

struct CanvasViewport {
  int targetWidth = 0;
  int targetHeight = 0;
  float scale = 1;     // pixels per canvas unit
  float offsetX = 0;   // pixels from the target's left to the canvas's left
  float offsetY = 0;   // pixels from the target's top to the canvas's top

  static CanvasViewport Fit(int width, int height);

  // Canvas units to target pixels (origin top-left, y down) and back.
  Vec2 ToPixels(Vec2 canvas) const {
    return {offsetX + canvas.x * scale, offsetY + (kCanvasHeight - canvas.y) * scale};
  }
  Vec2 ToCanvas(Vec2 pixels) const {
    return {(pixels.x - offsetX) / scale, kCanvasHeight - (pixels.y - offsetY) / scale};
  }
  // The canvas's area in pixels: x, y of its top-left corner, width, height.
  Rect PixelRect() const { return {offsetX, offsetY, kCanvasWidth * scale, kCanvasHeight * scale}; }
};

}  // namespace kivo
