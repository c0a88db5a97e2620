#pragma once
// Sprites by asset path, loaded once and shared while anything holds them (one that nothing
// holds may go and is loaded again when named again: ReleaseUnusedSprites). A path is
// relative to the assets folder ("sprites/coin.png") and is looked up in assets/ first, then
// in assets/generated/ (where the build puts pictures converted from assets/art/). Nine-slice
// borders come from a sidecar file next to the picture ("sprites/panel.json": {"border":
// [l, b, r, t]}) or from the layout ({"path": "sprites/panel.png", "border": [l, b, r, t]}),
// the layout winning.
#include <atomic>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"

namespace kivo {

class LayoutBuild;

// The cached sprite of an asset, or null (with the reason in error and a log line) when the
// file is missing or unreadable. Uses the current world's assets folder, else the build's.
std::shared_ptr<const Sprite> LoadSprite(const std::string& assetPath,
                                         std::string* error = nullptr);
// The same against an explicit assets folder.
std::shared_ptr<const Sprite> LoadSpriteFrom(const std::string& assetsDir,
                                             const std::string& assetPath,
                                             std::string* error = nullptr);
// A sprite covering the whole picture, pivot centred, 100 pixels per unit.
std::shared_ptr<const Sprite> MakeSprite(std::shared_ptr<const ImageData> image, std::string name);
// A copy of a sprite with other nine-slice borders (shares the picture).
std::shared_ptr<const Sprite> WithBorder(const std::shared_ptr<const Sprite>& sprite,
                                         Borders border);
// Drops every cached sprite (tests, memory pressure); sprites in use stay alive.
void ClearSpriteCache();
// Drops the cached asset sprites that nothing else holds (neither the sprite nor its pixels),
// least recently used first, until those left hold at most KEEPBYTES of pixels. A downloaded
// picture's load does this with a small allowance, so that the pictures of closed screens
// make room for the ones the open screen shows.
void ReleaseUnusedSprites(size_t keepBytes);

// Pictures from files outside the assets (the downloaded picture cache), by file path. Each
// is read and decoded once, on a worker, and every sprite that shows it shares the one
// sprite, so a list of cards holds each picture once and draws it from one texture. Pictures
// no sprite holds any more stay decoded for their next use within a memory budget
// ("pictureMemoryBudget" setting, MiB), the least recently used leaving first; a picture in
// use is never dropped. Safe from any thread: stored downloads join it from workers.
namespace pictures {

// The outcome of one Load; DONE is set last, after SPRITE (null when the file is missing or
// does not decode, with the reason in ERROR).
struct Loading {
  std::atomic<bool> done{false};
  std::shared_ptr<const Sprite> sprite;
  std::string error;
};

// The picture in FILE, named NAME in its sprite: done at once when it is decoded already;
// otherwise read and decoded off the main loop within LIMITS, once however many ask.
std::shared_ptr<const Loading> Load(const std::string& file, const std::string& name,
                                    const DecodeLimits& limits);
// A picture decoded elsewhere (a download just written to FILE) becomes FILE's picture.
std::shared_ptr<const Sprite> Put(const std::string& file, ImageData image, std::string name);
// FILE's picture when it is decoded already.
std::shared_ptr<const Sprite> Find(const std::string& file);
// FILE changed or went: its picture is decoded again on its next use.
void Forget(const std::string& file);

// The budget in bytes for pictures held for reuse; read from the settings until set.
void SetBudget(size_t bytes);
struct Use {
  size_t pictures = 0;   // decoded pictures held
  size_t heldBytes = 0;  // bytes of those no sprite shows (within the budget)
  size_t decodes = 0;    // files decoded so far
};
Use Now();
void Clear();

}  // namespace pictures

// A sprite named in a layout: "sprites/coin.png" or {"path": "sprites/panel.png",
// "border": [l, b, r, t]}. Loaded when the layout loads; a missing picture refuses the layout
// with the file named. May also be set from code (path empty for made-up sprites).
struct SpriteRef {
  std::string path;
  std::shared_ptr<const Sprite> sprite;

  SpriteRef() = default;
  explicit SpriteRef(std::shared_ptr<const Sprite> s) : sprite(std::move(s)) {
    if (sprite) path = sprite->name;
  }
  // Loads now; an empty handle (and a log line) when the file is missing.
  static SpriteRef Load(const std::string& assetPath);

  bool Empty() const { return sprite == nullptr; }
  explicit operator bool() const { return sprite != nullptr; }
  const Sprite* operator->() const { return sprite.get(); }

  static bool FromLayout(const nlohmann::json& j, SpriteRef& out, LayoutBuild& build,
                         std::string& error);
  // The dump names the picture by its file.
  const std::string& DumpValue() const { return path; }
  template <class V>
  void Fields(V&) {}
};

}  // namespace kivo
