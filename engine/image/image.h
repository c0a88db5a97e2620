#pragma once
// Pictures in memory and sprites cut from them. Decoding and PNG encoding live in this
// module; the renderer uploads ImageData to textures, keyed by identity and version.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/math.h"

namespace kivo {

struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom, not premultiplied
  uint64_t version = 0;       // bump after changing pixels so textures refresh
};

// Nine-slice borders in pixels of the picture.
struct Borders {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
  bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct Sprite {
  std::string name;                        // file or cache name, for logs
  std::shared_ptr<const ImageData> image;  // shared by sprites of one picture
  Rect rect;               // the sprite's part of the picture, pixels, origin top-left
  Vec2 pivot{0.5f, 0.5f};  // normalised, centred by default
  float pixelsPerUnit = 100;
  Borders border;
  int Width() const { return static_cast<int>(rect.width); }
  int Height() const { return static_cast<int>(rect.height); }
};

}  // namespace kivo
