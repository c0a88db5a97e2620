#pragma once
// Sprite sheets: many frames cut from one picture, named, described by a JSON file in assets/.
//
//   { "image": "sprites/hero.png", "pixelsPerUnit": 100, "pivot": [0.5, 0],
//     "frames": { "hero_run_0": [0, 0, 64, 64], "hero_run_1": [64, 0, 64, 64] } }
//
// or, for a picture of equal cells read row by row from the top left:
//
//   { "image": "sprites/coin.png", "grid": {"cellWidth": 32, "cellHeight": 32,
//                                          "names": ["coin_0", "coin_1", "coin_2"]} }
//
// Frame rectangles are pixels from the picture's top-left corner. Every key is checked, and a
// frame outside the picture refuses the file. Sheets are loaded once and shared.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image.h"

namespace kivo {

class LayoutBuild;

class SpriteSheet {
 public:
  // The frame of that name, or null.
  std::shared_ptr<const Sprite> Find(std::string_view name) const;
  const std::vector<std::string>& frameNames() const { return names_; }
  const std::string& path() const { return path_; }

  // Cuts a sheet's frames from its picture; null with the error.
  static std::shared_ptr<const SpriteSheet> Parse(const nlohmann::json& j, const std::string& path,
                                                  const std::shared_ptr<const Sprite>& picture,
                                                  std::string& error);

 private:
  std::string path_;
  std::vector<std::string> names_;  // in file order
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> frames_;
};

// The sheet at assets/<path> (cached), or null with the error and a log line.
std::shared_ptr<const SpriteSheet> LoadSpriteSheet(const std::string& assetsDir,
                                                   const std::string& path,
                                                   std::string* error = nullptr);

// A sheet named in a layout: "sheet": "sprites/hero.sheet.json". A sheet that does not load
// refuses the layout.
struct SpriteSheetRef {
  std::string path;
  std::shared_ptr<const SpriteSheet> sheet;

  explicit operator bool() const { return sheet != nullptr; }
  const SpriteSheet* operator->() const { return sheet.get(); }
  static bool FromLayout(const nlohmann::json& j, SpriteSheetRef& out, LayoutBuild& build,
                         std::string& error);
  // Written as its file, so a layout that names a sheet is not taken for one at the default.
  const std::string& DumpValue() const { return path; }
  template <class V>
  void Fields(V&) {}
};

}  // namespace kivo
