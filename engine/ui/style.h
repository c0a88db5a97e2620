#pragma once
// The shared look: palette, corner radii, type sizes and spacing from assets/ui/style.json.
// Screens and widgets read it by name (ui::Style::Get().Color("primary")); layouts write
// colours as "style:primary" wherever a widget colour is a StyleColor.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>

#include "engine/runtime/math.h"

namespace kivo {
class LayoutBuild;
}

namespace kivo::ui {

class Style {
 public:
  // The style of the current world's assets folder (else the build's), loaded on first use.
  static Style& Get();
  // Replaces the values from a file; false (logged) when it is missing or malformed, and the
  // previous values stay.
  bool Load(const std::string& path);
  bool LoadFromText(std::string_view json, const std::string& label);

  // An unknown name logs a warning once and gives a visible fallback (magenta, or 0).
  kivo::Color Color(std::string_view name) const;
  float Radius(std::string_view name) const;
  float TypeSize(std::string_view name) const;
  float Spacing(std::string_view name) const;
  bool HasColor(std::string_view name) const;
  bool FindColor(std::string_view name, kivo::Color& out) const;

 private:
  float Number(const std::map<std::string, float, std::less<>>& table, std::string_view group,
               std::string_view name) const;
  std::map<std::string, kivo::Color, std::less<>> palette_;
  std::map<std::string, float, std::less<>> radii_, typeSizes_, spacing_;
  mutable std::set<std::string, std::less<>> warned_;
};

// A widget colour that layouts may give as "#RRGGBB[AA]", [r, g, b, a] or "style:name".
struct StyleColor : kivo::Color {
  StyleColor() = default;
  StyleColor(const kivo::Color& c) : kivo::Color(c) {}
  StyleColor(float r_, float g_, float b_, float a_ = 1) : kivo::Color{r_, g_, b_, a_} {}
  StyleColor& operator=(const kivo::Color& c) {
    kivo::Color::operator=(c);
    return *this;
  }
  static bool FromLayout(const nlohmann::json& j, StyleColor& out, LayoutBuild& build,
                         std::string& error);
};

}  // namespace kivo::ui
