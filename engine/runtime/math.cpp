/*
 * Turns hexadecimal colour text into float components, two digits at a time.
 */
#include "engine/runtime/math.h"

namespace kivo {

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Color::Parse(std::string_view text, Color& out) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
  // Alpha starts at 1, so the six-digit form gives an opaque colour. A pair such as "80" becomes
  // 128 / 255, about 0.502.
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
    int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

}  // namespace kivo
