/*
 * Collects the run's settings as text in one map, where a later write to a key replaces an earlier
 * one. The sources' precedence therefore rests on call order: LoadFile, then LoadEnvironment, then
 * Set for flags. Install puts the finished set in a process-wide slot that Current hands out.
 */
#include "engine/runtime/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace kivo {

// Keys the engine itself reads; the game passes its own to LoadEnvironment.
static constexpr std::string_view kEngineKeys[] = {
    "dataDir",
    "locale",
    "transferTimeout",
    "maxTextAnswer",
    "maxPictureAnswer",
    "seed",
    "maxCallConnections",
    "maxPictureConnections",
    "maxHostConnections",
    "maxPictureWidth",
    "maxPictureHeight",
    "pictureDecodeBudget",
};

std::string Settings::EnvironmentName(std::string_view key) {
  std::string out = "KIVO_";
  for (char c : key) {
    // Each capital starts a new word, so "maxTextAnswer" becomes "KIVO_MAX_TEXT_ANSWER".
    if (std::isupper(static_cast<unsigned char>(c))) out += '_';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool Settings::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) return true;
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, malformed JSON yields a discarded value, which fails the object test
  // below just as an array would.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!j.is_object()) {
    error = path + ": a settings file is a JSON object of texts";
    return false;
  }
  for (auto& [k, v] : j.items()) {
    // Strings are taken unquoted, since dump() would keep the JSON quotes; 3 and true become "3"
    // and "true".
    if (v.is_string())
      values_[k] = v.get<std::string>();
    else if (v.is_number() || v.is_boolean())
      values_[k] = v.dump();
    else {
      error = path + ": setting \"" + k + "\" must be a text, number or bool";
      return false;
    }
  }
  return true;
}

void Settings::LoadEnvironment(std::span<const std::string_view> extraKeys) {
  auto take = [&](std::string_view key) {
    // A variable that is set but empty still replaces the stored value.
    if (const char* v = std::getenv(EnvironmentName(key).c_str())) values_[std::string(key)] = v;
  };
  for (auto k : kEngineKeys) take(k);
  std::vector<std::string> present;
  for (auto& [k, v] : values_) present.push_back(k);
  // This pass lets the environment override a key known only from the file, such as "baseUrl"
  // through KIVO_BASE_URL.
  for (auto& k : present) take(k);
  for (auto k : extraKeys) take(k);
}

namespace {
Settings& Slot() {
  static Settings current;
  return current;
}
}  // namespace

Settings& Settings::Current() {
  return Slot();
}
void Settings::Install(Settings settings) {
  // Assigns into the same object, so references already taken from Current see the new values.
  Slot() = std::move(settings);
}

std::optional<std::string> Settings::Get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Settings::GetOr(std::string_view key, std::string fallback) const {
  auto v = Get(key);
  return v ? *v : std::move(fallback);
}

}  // namespace kivo
