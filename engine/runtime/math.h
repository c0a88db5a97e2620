/*
 * Provides 2D vector arithmetic, colours, rectangles and rotation in degrees, with y pointing up.
 * The Fields templates hand each member to a visitor under its name, so one list can serve any
 * visitor that has a matching Field method.
 */
#pragma once
// Small value types shared by every module.
#include <cmath>
#include <string_view>

namespace kivo {

struct Vec2 {
  float x = 0;
  float y = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("x", x);
    v.Field("y", y);
  }
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
  // Compares the floats exactly, with no tolerance.
  friend bool operator==(Vec2 a, Vec2 b) = default;
  Vec2& operator+=(Vec2 b) { return *this = *this + b; }
  Vec2& operator-=(Vec2 b) { return *this = *this - b; }
  float Length() const { return std::sqrt(x * x + y * y); }
};

// Colour components in 0..1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  template <class V>
  void Fields(V& v) {
    v.Field("r", r);
    v.Field("g", g);
    v.Field("b", b);
    v.Field("a", a);
  }
  friend bool operator==(const Color&, const Color&) = default;
  // "#RRGGBB" or "#RRGGBBAA"; returns false and leaves out unchanged on bad text.
  static bool Parse(std::string_view text, Color& out);
};

struct Rect {
  float x = 0;  // left
  float y = 0;  // bottom
  float width = 0;
  float height = 0;
  // All four edges count as inside, so a point on the border shared by two touching rectangles is
  // in both.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Positive degrees turn counter-clockwise: (1, 0) turned by 90 becomes (0, 1), up to rounding.
inline Vec2 Rotate(Vec2 v, float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace kivo
