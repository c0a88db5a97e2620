/*
 * Computes the uniform scale and offsets that centre the canvas on a target.
 */
#include "engine/render/canvas_viewport.h"

#include <algorithm>

namespace kivo {

CanvasViewport CanvasViewport::Fit(int width, int height) {
  CanvasViewport v;
  // At least 1 pixel a side keeps scale above zero, since ToCanvas divides by it.
  v.targetWidth = std::max(width, 1);
  v.targetHeight = std::max(height, 1);
  v.canvasHeight = CanvasHeightFor(v.targetWidth, v.targetHeight);
  v.scale = std::min(v.targetWidth / kCanvasWidth, v.targetHeight / v.canvasHeight);
  v.offsetX = (v.targetWidth - kCanvasWidth * v.scale) * 0.5f;
  v.offsetY = (v.targetHeight - v.canvasHeight * v.scale) * 0.5f;
  return v;
}

}  // namespace kivo
