#include "engine/image/sprite_cache.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/image/image_codec.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {
namespace fs = std::filesystem;
namespace {

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::shared_ptr<const Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Sprite>> cache;
  return cache;
}

// Asset names come from layouts and settings: keep them inside the assets folder.
bool SafeRelative(const std::string& path) {
  if (path.empty()) return false;
  fs::path p(path);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

bool ReadBorder(const nlohmann::json& j, Borders& out) {
  if (!j.is_array() || j.size() != 4) return false;
  float v[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!j[i].is_number() || j[i].get<double>() < 0) return false;
    v[i] = j[i].get<float>();
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// Optional settings next to the picture: border, pivot, pixelsPerUnit.
void ReadSidecar(const fs::path& picture, Sprite& sprite) {
  fs::path sidecar = picture;
  sidecar.replace_extension(".json");
  std::error_code ec;
  if (!fs::exists(sidecar, ec)) return;
  std::ifstream in(sidecar);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::Warning("sprite: unreadable settings " + sidecar.string());
    return;
  }
  if (j.contains("border") && !ReadBorder(j["border"], sprite.border)) {
    log::Warning("sprite: bad border in " + sidecar.string());
  }
  if (auto it = j.find("pivot"); it != j.end() && it->is_array() && it->size() == 2 &&
                                 (*it)[0].is_number() && (*it)[1].is_number()) {
    sprite.pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  }
  if (auto it = j.find("pixelsPerUnit");
      it != j.end() && it->is_number() && it->get<double>() > 0) {
    sprite.pixelsPerUnit = it->get<float>();
  }
}

std::string DefaultAssetsDir() {
  if (World* w = World::Current()) return w->assetsDir();
  return KIVO_ASSETS_DIR;
}

}  // namespace

std::shared_ptr<const Sprite> LoadSpriteFrom(const std::string& assetsDir,
                                             const std::string& assetPath, std::string* error) {
  if (!SafeRelative(assetPath)) {
    std::string text = "sprite: bad asset path \"" + assetPath + "\"";
    log::Warning(text);
    if (error) *error = text;
    return nullptr;
  }
  std::string key = assetsDir + "|" + assetPath;
  {
    std::lock_guard lock(CacheMutex());
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  }
  fs::path found;
  std::error_code ec;
  for (const fs::path& dir : {fs::path(assetsDir), fs::path(assetsDir) / "generated"}) {
    fs::path candidate = dir / assetPath;
    if (fs::is_regular_file(candidate, ec)) {
      found = candidate;
      break;
    }
  }
  if (found.empty()) {
    std::string text = "sprite: missing picture " + assetPath;
    log::Warning(text);
    if (error) *error = text;
    return nullptr;
  }
  std::string why;
  auto image = LoadImageFile(found.string(), &why);
  if (!image) {
    std::string text = "sprite: cannot read picture " + assetPath + " (" + why + ")";
    if (error) *error = text;
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = assetPath;
  sprite->rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
  sprite->image = std::make_shared<const ImageData>(std::move(*image));
  ReadSidecar(found, *sprite);
  std::lock_guard lock(CacheMutex());
  // Another thread may have loaded it meanwhile: keep one instance.
  auto [it, inserted] = Cache().emplace(key, std::move(sprite));
  return it->second;
}

std::shared_ptr<const Sprite> LoadSprite(const std::string& assetPath, std::string* error) {
  return LoadSpriteFrom(DefaultAssetsDir(), assetPath, error);
}

std::shared_ptr<const Sprite> MakeSprite(std::shared_ptr<const ImageData> image, std::string name) {
  if (!image) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
  sprite->image = std::move(image);
  return sprite;
}

std::shared_ptr<const Sprite> WithBorder(const std::shared_ptr<const Sprite>& sprite,
                                         Borders border) {
  if (!sprite) return nullptr;
  auto copy = std::make_shared<Sprite>(*sprite);
  copy->border = border;
  return copy;
}

void ClearSpriteCache() {
  std::lock_guard lock(CacheMutex());
  Cache().clear();
}

SpriteRef SpriteRef::Load(const std::string& assetPath) {
  SpriteRef ref;
  ref.path = assetPath;
  ref.sprite = LoadSprite(assetPath);
  return ref;
}

bool SpriteRef::FromLayout(const nlohmann::json& j, SpriteRef& out, LayoutBuild& build,
                           std::string& error) {
  std::string path;
  std::optional<Borders> border;
  if (j.is_null()) {
    out = SpriteRef();
    return true;
  }
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object()) {
    auto p = j.find("path");
    if (p == j.end() || !p->is_string()) {
      error = "a sprite needs a \"path\" text";
      return false;
    }
    path = p->get<std::string>();
    for (const auto& [key, value] : j.items()) {
      if (key == "path") continue;
      if (key == "border") {
        Borders b;
        if (!ReadBorder(value, b)) {
          error = "sprite border must be [left, bottom, right, top] in pixels";
          return false;
        }
        border = b;
      } else {
        error = "unknown sprite setting \"" + key + "\"";
        return false;
      }
    }
  } else {
    error = "a sprite is a path text or {\"path\": ..., \"border\": [l, b, r, t]}";
    return false;
  }
  if (path.empty()) {
    out = SpriteRef();
    return true;
  }
  std::string why;
  auto sprite = LoadSpriteFrom(build.assetsDir(), path, &why);
  if (!sprite) {
    error = "missing picture \"" + path + "\"";
    return false;
  }
  out.path = path;
  out.sprite = border ? WithBorder(sprite, *border) : sprite;
  return true;
}

}  // namespace kivo
