#pragma once
// Settings of the run: a settings file, then environment variables, then command-line flags,
// each stronger than the one before. Keys are lowerCamel ("baseUrl"); the environment form
// is KIVO_ plus upper snake case ("KIVO_BASE_URL"). Values are never logged: some are secrets.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivo {

class Settings {
 public:
  // Reads a JSON object of texts (numbers and bools are kept as their text). False with the
  // error when the file exists but is not such an object; a missing file is not an error.
  bool LoadFile(const std::string& path, std::string& error);
  // Takes KIVO_* variables for the engine's own keys, the keys already set, and the names
  // given (the game's settings keys).
  void LoadEnvironment(std::span<const std::string_view> extraKeys = {});
  void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

  std::optional<std::string> Get(std::string_view key) const;
  std::string GetOr(std::string_view key, std::string fallback) const;
  bool Has(std::string_view key) const { return Get(key).has_value(); }

  static std::string EnvironmentName(std::string_view key);

  // The settings of this run, installed by the app (an empty set until then).
  static Settings& Current();
  static void Install(Settings settings);

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace kivo
