#include "engine/render/canvas_viewport.h"

#include <algorithm>

namespace kivo {

CanvasViewport CanvasViewport::Fit(int width, int height) {
  CanvasViewport v;
  v.targetWidth = std::max(width, 1);
  v.targetHeight = std::max(height, 1);
  v.scale = std::min(v.targetWidth / kCanvasWidth, v.targetHeight / kCanvasHeight);
  v.offsetX = (v.targetWidth - kCanvasWidth * v.scale) * 0.5f;
  v.offsetY = (v.targetHeight - kCanvasHeight * v.scale) * 0.5f;
  return v;
}

}  // namespace kivo
