#include "engine/image/sprite_cache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/image/image_codec.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/worker_pool.h"
#include "engine/runtime/world.h"

namespace kivo {
namespace fs = std::filesystem;
namespace {

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
struct AssetEntry {
  std::shared_ptr<const Sprite> sprite;
  uint64_t lastUse = 0;
};
std::map<std::string, AssetEntry>& Cache() {
  static std::map<std::string, AssetEntry> cache;
  return cache;
}
uint64_t& AssetClock() {
  static uint64_t clock = 0;
  return clock;
}

// Asset pictures nobody shows are kept for the next screen that names them up to this many
// bytes (a few icons); the big pictures of a closed screen go. Screens reopen rarely (the
// sign-in screen after a sign-out), and a screen's build decodes its pictures side by side.
constexpr size_t kUnusedAssetBytes = size_t{1} << 20;

// Nothing outside the cache holds the sprite or its pixels (a copy with other borders shares
// the pixels, so it keeps them).
bool AssetUnused(const AssetEntry& e) {
  return e.sprite.use_count() == 1 && (!e.sprite->image || e.sprite->image.use_count() == 1);
}

// Drops the least recently used asset pictures nobody shows until those left fit KEEP bytes.
// Called with the cache's mutex held.
void TrimAssets(size_t keep) {
  size_t held = 0;
  std::vector<std::pair<uint64_t, std::map<std::string, AssetEntry>::iterator>> unused;
  for (auto it = Cache().begin(); it != Cache().end(); ++it) {
    if (!AssetUnused(it->second)) continue;
    held += it->second.sprite->image ? it->second.sprite->image->rgba.size() : 0;
    unused.emplace_back(it->second.lastUse, it);
  }
  if (held <= keep) return;
  std::sort(unused.begin(), unused.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [use, it] : unused) {
    if (held <= keep) break;
    held -= it->second.sprite->image ? it->second.sprite->image->rgba.size() : 0;
    Cache().erase(it);
  }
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
    if (auto it = Cache().find(key); it != Cache().end()) {
      it->second.lastUse = ++AssetClock();
      return it->second.sprite;
    }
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
  auto [it, inserted] = Cache().emplace(key, AssetEntry{std::move(sprite)});
  it->second.lastUse = ++AssetClock();
  return it->second.sprite;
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

void ReleaseUnusedSprites(size_t keepBytes) {
  std::lock_guard lock(CacheMutex());
  TrimAssets(keepBytes);
}

namespace pictures {
namespace {

constexpr size_t kDefaultBudgetMiB = 24;

struct Entry {
  std::shared_ptr<const Sprite> sprite;  // null while the file is decoding
  std::shared_ptr<Loading> loading;      // the load in flight, or the finished one
  uint64_t lastUse = 0;
  size_t bytes = 0;
};

struct State {
  std::mutex mutex;
  std::unordered_map<std::string, Entry> entries;
  uint64_t clock = 0;
  size_t budget = kDefaultBudgetMiB << 20;
  bool budgetSet = false;
  size_t decodes = 0;
};

State& Shared() {
  static State state;
  return state;
}

size_t BytesOf(const Sprite& sprite) {
  return sprite.image ? sprite.image->rgba.size() : 0;
}

// Only the cache holds it (and HANDED copies on their way to a caller who may drop them): no
// sprite on screen shows it.
bool Unused(const Entry& e, long handed = 0) {
  return e.sprite && e.sprite.use_count() <= 1 + handed &&
         (!e.loading || e.loading.use_count() == 1);
}

// Drops the least recently used pictures nobody shows until those left fit the budget. FRESH
// is a picture just put, whose one copy is being handed to the caller.
void Trim(State& s, const std::string* fresh = nullptr) {
  size_t held = 0;
  std::vector<std::pair<uint64_t, const std::string*>> unused;
  for (const auto& [file, e] : s.entries) {
    if (!Unused(e, fresh && *fresh == file ? 1 : 0)) continue;
    held += e.bytes;
    unused.emplace_back(e.lastUse, &file);
  }
  if (held <= s.budget) return;
  std::sort(unused.begin(), unused.end());
  std::vector<std::string> drop;
  for (const auto& [use, file] : unused) {
    if (held <= s.budget) break;
    held -= s.entries[*file].bytes;
    drop.push_back(*file);
  }
  for (const std::string& file : drop) s.entries.erase(file);
}

std::shared_ptr<const Sprite> Install(State& s, const std::string& file, ImageData image,
                                      std::string name) {
  auto sprite = MakeSprite(std::make_shared<const ImageData>(std::move(image)), std::move(name));
  Entry& e = s.entries[file];
  e.sprite = sprite;
  e.bytes = BytesOf(*sprite);
  e.lastUse = ++s.clock;
  return sprite;
}

}  // namespace

std::shared_ptr<const Loading> Load(const std::string& file, const std::string& name,
                                    const DecodeLimits& limits) {
  State& s = Shared();
  std::shared_ptr<Loading> loading;
  {
    std::lock_guard lock(s.mutex);
    if (!s.budgetSet) {
      if (auto mib = Settings::Current().Get("pictureMemoryBudget")) {
        char* end = nullptr;
        unsigned long long v = std::strtoull(mib->c_str(), &end, 10);
        if (end && *end == 0 && !mib->empty()) s.budget = static_cast<size_t>(v) << 20;
      }
    }
    Entry& e = s.entries[file];
    e.lastUse = ++s.clock;
    if (e.sprite) {
      auto done = std::make_shared<Loading>();
      done->sprite = e.sprite;
      done->done.store(true, std::memory_order_release);
      return done;
    }
    if (e.loading) return e.loading;
    loading = std::make_shared<Loading>();
    e.loading = loading;
    ++s.decodes;
  }
  {
    // A downloaded picture is shown on a screen that is built already, so the asset pictures
    // of the screens closed before it are held by nobody now: they make room for it. (Never
    // while a screen builds: its pictures are loaded ahead before anything holds them.)
    std::lock_guard lock(CacheMutex());
    TrimAssets(kUnusedAssetBytes);
  }
  RunOffMainLoop([file, name, limits, loading] {
    std::string error;
    std::optional<ImageData> image;
    if (auto bytes = ReadFileBytes(file, &error)) image = DecodeImage(*bytes, limits, &error);
    State& s = Shared();
    {
      std::lock_guard lock(s.mutex);
      auto it = s.entries.find(file);
      const bool current = it != s.entries.end() && it->second.loading == loading;
      if (image && image->width > 0 && image->height > 0) {
        // A Put or Forget meanwhile wins: this decode only answers its own waiters.
        loading->sprite =
            current ? Install(s, file, std::move(*image), name)
                    : MakeSprite(std::make_shared<const ImageData>(std::move(*image)), name);
        if (current) it->second.loading.reset();
      } else {
        loading->error = error.empty() ? "the picture is empty" : error;
        // A file that does not decode is read again on its next use (it may be rewritten).
        if (current) s.entries.erase(it);
      }
      Trim(s);
    }
    loading->done.store(true, std::memory_order_release);
  });
  return loading;
}

std::shared_ptr<const Sprite> Put(const std::string& file, ImageData image, std::string name) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto sprite = Install(s, file, std::move(image), std::move(name));
  s.entries[file].loading.reset();
  Trim(s, &file);
  return sprite;
}

std::shared_ptr<const Sprite> Find(const std::string& file) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  auto it = s.entries.find(file);
  if (it == s.entries.end() || !it->second.sprite) return nullptr;
  it->second.lastUse = ++s.clock;
  return it->second.sprite;
}

void Forget(const std::string& file) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  s.entries.erase(file);
}

void SetBudget(size_t bytes) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  s.budget = bytes;
  s.budgetSet = true;
  Trim(s);
}

Use Now() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  Use u;
  u.decodes = s.decodes;
  for (const auto& [file, e] : s.entries) {
    if (!e.sprite) continue;
    ++u.pictures;
    if (Unused(e)) u.heldBytes += e.bytes;
  }
  return u;
}

void Clear() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  s.entries.clear();
  s.decodes = 0;
}

}  // namespace pictures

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
