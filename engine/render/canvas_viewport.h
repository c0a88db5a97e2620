#pragma once
// How the canvas (1440 units wide, 2560 high or more on a taller window, origin bottom-left,
// y up) sits on a target of some pixel size. The canvas is scaled uniformly to fit and
// centred; the rest of the target is letterbox. A window taller than 9:16 gets a taller
// canvas (engine/runtime/canvas_size.h) and so no bands; a wider one shows the column
// between bands of backdrop.
#include "engine/runtime/canvas_size.h"
#include "engine/runtime/math.h"

namespace kivo {

inline constexpr float kCanvasWidth = 1440;
inline constexpr float kCanvasHeight = 2560;

struct CanvasViewport {
  int targetWidth = 0;
  int targetHeight = 0;
  float scale = 1;                     // pixels per canvas unit
  float offsetX = 0;                   // pixels from the target's left to the canvas's left
  float offsetY = 0;                   // pixels from the target's top to the canvas's top
  float canvasHeight = kCanvasHeight;  // canvas units

  static CanvasViewport Fit(int width, int height);

  // Canvas units to target pixels (origin top-left, y down) and back.
  Vec2 ToPixels(Vec2 canvas) const {
    return {offsetX + canvas.x * scale, offsetY + (canvasHeight - canvas.y) * scale};
  }
  Vec2 ToCanvas(Vec2 pixels) const {
    return {(pixels.x - offsetX) / scale, canvasHeight - (pixels.y - offsetY) / scale};
  }
  // The canvas's area in pixels: x, y of its top-left corner, width, height.
  Rect PixelRect() const { return {offsetX, offsetY, kCanvasWidth * scale, canvasHeight * scale}; }
};

}  // namespace kivo
