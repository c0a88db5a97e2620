/*
 * Turns a JSON description and one loaded picture into named sprites that differ in their
 * rectangle. LoadSpriteSheet checks the paths, reads the file, loads the picture and passes both
 * to SpriteSheet::Parse, which builds the frames or gives an error text. Finished sheets go into a
 * process-wide cache guarded by a mutex, and SpriteSheetRef::FromLayout reaches them through the
 * same loader. One bad entry refuses the whole sheet, so callers never see a partly filled one.
 */
#include "engine/render/sprite_sheet.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"

namespace kivo {

namespace {

// A path inside assets/: relative, without "..".
bool InsideAssets(const std::string& path) {
  std::filesystem::path p(path);
  if (path.empty() || p.is_absolute()) return false;
  // Compares whole path components: "a/../b" is refused, while a file called "a..b" passes.
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}

// Needs exactly four numbers and a width and height above zero. The output is written before the
// size check, so use it only when this returns true.
bool ReadRect(const nlohmann::json& j, Rect& out) {
  if (!j.is_array() || j.size() != 4) return false;
  for (auto& v : j)
    if (!v.is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  return out.width > 0 && out.height > 0;
}

}  // namespace

std::shared_ptr<const Sprite> SpriteSheet::Find(std::string_view name) const {
  // The map's std::less<> comparator accepts a string_view directly, so a lookup builds no
  // temporary string.
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

std::shared_ptr<const SpriteSheet> SpriteSheet::Parse(const nlohmann::json& j,
                                                      const std::string& path,
                                                      const std::shared_ptr<const Sprite>& picture,
                                                      std::string& error) {
  auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return nullptr;
  };
  if (!j.is_object()) return fail("a sheet is a JSON object");
  if (!picture || !picture->image) return fail("its picture did not load");
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->path_ = path;
  float ppu = 100;
  Vec2 pivot{0.5f, 0.5f};
  // Settings are read before any frame is cut, so they apply to all frames wherever they stand in
  // the file. An unknown key is an error, which catches misspelt settings.
  for (auto& [key, v] : j.items()) {
    if (key == "image" || key == "frames" || key == "grid") continue;
    if (key == "pixelsPerUnit") {
      // Written as a negated comparison so that NaN would be refused as well as zero and
      // negatives.
      if (!v.is_number() || !(v.get<float>() > 0)) return fail("pixelsPerUnit must be above 0");
      ppu = v.get<float>();
    } else if (key == "pivot") {
      if (!ReadVec2(v, pivot)) return fail("pivot must be [x, y]");
    } else {
      return fail("unknown setting \"" + key + "\"");
    }
  }
  const ImageData& image = *picture->image;
  auto add = [&](const std::string& name, Rect r) -> bool {
    // A frame may touch the far edges: in a picture 64 wide, x 32 with width 32 passes and x 33
    // does not.
    if (r.x < 0 || r.y < 0 || r.x + r.width > static_cast<float>(image.width) ||
        r.y + r.height > static_cast<float>(image.height)) {
      error = path + ": frame \"" + name + "\" lies outside the picture";
      return false;
    }
    // The check covers names from both "frames" and "grid", since a sheet may use the two
    // together.
    if (sheet->frames_.count(name)) {
      error = path + ": frame \"" + name + "\" is named twice";
      return false;
    }
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->image = picture->image;
    s->rect = r;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu;
    sheet->frames_.emplace(name, std::move(s));
    sheet->names_.push_back(name);
    return true;
  };
  bool any = false;
  if (auto f = j.find("frames"); f != j.end()) {
    if (!f->is_object()) return fail("\"frames\" maps names to [x, y, width, height]");
    for (auto& [name, rect] : f->items()) {
      Rect r;
      if (!ReadRect(rect, r)) return fail("frame \"" + name + "\" needs [x, y, width, height]");
      if (!add(name, r)) return nullptr;
      any = true;
    }
  }
  if (auto g = j.find("grid"); g != j.end()) {
    if (!g->is_object()) return fail("\"grid\" needs cellWidth, cellHeight and names");
    float cw = 0, ch = 0;
    const nlohmann::json* names = nullptr;
    for (auto& [key, v] : g->items()) {
      if (key == "cellWidth" && v.is_number())
        cw = v.get<float>();
      else if (key == "cellHeight" && v.is_number())
        ch = v.get<float>();
      else if (key == "names" && v.is_array())
        names = &v;
      else
        return fail("grid: unexpected \"" + key + "\"");
    }
    if (!(cw > 0) || !(ch > 0) || !names) return fail("grid needs cellWidth, cellHeight and names");
    // The division drops a partial column: a picture 100 wide with cells of 32 has 3 columns, and
    // the last 4 pixels are left out.
    int columns = static_cast<int>(static_cast<float>(image.width) / cw);
    if (columns < 1) return fail("grid cells are wider than the picture");
    for (size_t i = 0; i < names->size(); ++i) {
      if (!(*names)[i].is_string()) return fail("grid names must be texts");
      // With 3 columns of 32x32 cells, index 4 gives column 1 and row 1, so its rectangle starts
      // at (32, 32). Too many names run past the bottom row and are refused by the bounds check in
      // add.
      int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
      Rect r{static_cast<float>(col) * cw, static_cast<float>(row) * ch, cw, ch};
      if (!add((*names)[i].get<std::string>(), r)) return nullptr;
      any = true;
    }
  }
  // An empty "frames" object or an empty "names" list ends here too, because only an added frame
  // sets the flag.
  if (!any) return fail("a sheet needs \"frames\" or \"grid\"");
  return sheet;
}

std::shared_ptr<const SpriteSheet> LoadSpriteSheet(const std::string& assetsDir,
                                                   const std::string& path, std::string* error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const SpriteSheet>> cache;
  // The key holds the directory as well, so equal sheet paths under two asset directories stay
  // separate entries.
  std::string key = assetsDir + "\n" + path;
  {
    // The lock covers only the lookup, so slow file and picture loading does not hold up other
    // threads. Failures are not stored, so a later call tries the file again.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  std::string why;
  auto fail = [&](std::string text) -> std::shared_ptr<const SpriteSheet> {
    log::Warning("sprite sheet: " + text);
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (!InsideAssets(path)) return fail("\"" + path + "\" is not a path inside assets");
  std::ifstream in(std::filesystem::path(assetsDir) / path);
  if (!in) return fail("missing sheet " + path);
  // The false argument turns off parse exceptions; bad JSON comes back as a discarded value,
  // tested next.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) return fail(path + ": not valid JSON");
  // A root that is not an object gets end() as well, so one test below handles both that and a
  // missing "image".
  auto image = j.is_object() ? j.find("image") : j.end();
  if (image == j.end() || !image->is_string() || !InsideAssets(image->get<std::string>()))
    return fail(path + ": \"image\" must name a picture inside assets");
  auto picture = LoadSpriteFrom(assetsDir, image->get<std::string>(), &why);
  if (!picture) return fail(path + ": " + why);
  auto sheet = SpriteSheet::Parse(j, path, picture, why);
  if (!sheet) return fail(why);
  std::lock_guard lock(mutex);
  // If another thread stored the same sheet in the meantime, emplace keeps that one and it is
  // returned, so callers share a single instance.
  return cache.emplace(key, sheet).first->second;
}

bool SpriteSheetRef::FromLayout(const nlohmann::json& j, SpriteSheetRef& out, LayoutBuild& build,
                                std::string& error) {
  // An explicit null clears the reference and counts as success, unlike a path that fails to load.
  if (j.is_null()) {
    out = SpriteSheetRef();
    return true;
  }
  if (!j.is_string()) {
    error = "expected the path of a sprite sheet";
    return false;
  }
  out.path = j.get<std::string>();
  out.sheet = LoadSpriteSheet(build.assetsDir(), out.path, &error);
  return out.sheet != nullptr;
}

}  // namespace kivo
