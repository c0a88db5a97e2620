/*
 * Loads named colours and numbers from JSON into tables and answers lookups from them. Get creates
 * one shared instance, filled through Load and then LoadFromText. Color and Number answer a
 * missing name with a fallback and note it in warned_, while StyleColor::FromLayout uses the same
 * instance but reports a missing name as an error.
 */
#include "engine/ui/style.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo::ui {

namespace {
constexpr kivo::Color kMissingColor{1, 0, 1, 1};
}

Style& Style::Get() {
  // Runs once, so the world that is current at the first call decides the folder for good. A
  // failed load is only logged: the style stays empty and lookups give their fallbacks.
  static Style style = [] {
    Style s;
    World* w = World::Current();
    s.Load((w ? w->assetsDir() : std::string(KIVO_ASSETS_DIR)) + "/ui/style.json");
    return s;
  }();
  return style;
}

bool Style::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    log::Error("Style: cannot open " + path);
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadFromText(ss.str(), path);
}

bool Style::LoadFromText(std::string_view text, const std::string& label) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value that
  // the next line tests.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Error("Style: " + label + " is not a JSON object");
    return false;
  }
  // Filled aside and moved in only when every colour has been read, so a bad one leaves the
  // previous style whole. A file without a palette object is accepted and empties the palette.
  std::map<std::string, kivo::Color, std::less<>> palette;
  if (auto it = doc.find("palette"); it != doc.end() && it->is_object()) {
    for (auto& [name, value] : it->items()) {
      kivo::Color c;
      if (!ReadColor(value, c)) {
        log::Error("Style: " + label + ": palette colour \"" + name + "\" is not a colour");
        return false;
      }
      palette[name] = c;
    }
  }
  // Clears the table before reading, so it must run after the last point of failure. A missing
  // group leaves the table empty, and entries that are not numbers are skipped.
  auto numbers = [&](const char* group, std::map<std::string, float, std::less<>>& out) {
    out.clear();
    if (auto it = doc.find(group); it != doc.end() && it->is_object())
      for (auto& [name, value] : it->items())
        if (value.is_number()) out[name] = value.get<float>();
  };
  palette_ = std::move(palette);
  numbers("radii", radii_);
  numbers("typeSizes", typeSizes_);
  numbers("spacing", spacing_);
  // Names still missing after a reload get a fresh warning.
  warned_.clear();
  return true;
}

bool Style::FindColor(std::string_view name, kivo::Color& out) const {
  auto it = palette_.find(name);
  if (it == palette_.end()) return false;
  out = it->second;
  return true;
}

bool Style::HasColor(std::string_view name) const {
  return palette_.contains(name);
}

kivo::Color Style::Color(std::string_view name) const {
  kivo::Color c = kMissingColor;
  if (FindColor(name, c)) return c;
  // insert reports true only for a new key, which limits the log to one line per name. The prefix
  // keeps a colour apart from a radius or spacing of the same name.
  if (warned_.insert("palette." + std::string(name)).second)
    log::Warning("Style: no palette colour \"" + std::string(name) + "\"");
  return kMissingColor;
}

float Style::Number(const std::map<std::string, float, std::less<>>& table, std::string_view group,
                    std::string_view name) const {
  if (auto it = table.find(name); it != table.end()) return it->second;
  std::string key = std::string(group) + "." + std::string(name);
  if (warned_.insert(key).second) log::Warning("Style: no " + key);
  return 0;
}

float Style::Radius(std::string_view name) const {
  return Number(radii_, "radii", name);
}
float Style::TypeSize(std::string_view name) const {
  return Number(typeSizes_, "typeSizes", name);
}
float Style::Spacing(std::string_view name) const {
  return Number(spacing_, "spacing", name);
}

bool StyleColor::FromLayout(const nlohmann::json& j, StyleColor& out, LayoutBuild&,
                            std::string& error) {
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    // Searching from position 0 matches only at the start, so this is a prefix test;
    // "style:primary" looks up "primary".
    if (s.rfind("style:", 0) == 0) {
      kivo::Color c;
      // FindColor rather than Color, so that a misspelt name becomes a layout error instead of
      // magenta on screen.
      if (!Style::Get().FindColor(s.substr(6), c)) {
        error = "no palette colour \"" + s.substr(6) + "\" in ui/style.json";
        return false;
      }
      out = c;
      return true;
    }
  }
  kivo::Color c;
  if (!ReadColor(j, c)) {
    error =
        std::string("expected a colour \"#RRGGBB[AA]\", [r, g, b, a] or \"style:name\", found ") +
        JsonTypeName(j);
    return false;
  }
  out = c;
  return true;
}

}  // namespace kivo::ui
