#pragma once
// JsonReader: the single picture loader of the run (and, through CatalogueReaders, the
// catalogue's list readers). Its picture operations run as tasks on this one object, so
// they survive screen changes; each handler is called once, on the main loop, with a sprite
// (whole picture, pivot at the centre) or none.
//
//   JsonReader::instance->DownloadImage(room.product.itemImage,
//       [image = Ref<ui::Image>(productImage)](std::shared_ptr<const Sprite> s) {
//         if (s && image) image->sprite = SpriteRef(s);
//       });
//
// Files are in the cache root by cache name (core/image_cache.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/catalogue_readers.h"
#include "engine/image/image.h"
#include "engine/runtime/component.h"
#include "engine/runtime/world.h"

namespace kivo {

class JsonReader : public Component, public SingleInstance<JsonReader>, public CatalogueReaders {
  KIVO_COMPONENT(JsonReader)
 public:
  using SpriteCallback = std::function<void(std::shared_ptr<const Sprite>)>;

  // Unused pictures are older than this: the clean-up removes ".png" files of the root
  // not read for that long.
  static constexpr double kUnusedSeconds = 48 * 3600;

  template <class V>
  void Fields(V&) {}
  void Awake() override;
  void Start() override;

  // From the cache, or downloaded and then stored in the cache root.
  void DownloadImage(std::string url, SpriteCallback callback);
  // From the cache, or downloaded and not stored.
  void DownloadImageWithoutSaving(std::string url, SpriteCallback callback);

  bool ImageExists(std::string_view imageName) const;
  // The file's bytes, or none (logged).
  std::optional<std::vector<uint8_t>> LoadImage(std::string_view imageName) const;
  bool SaveImage(std::string_view imageName, std::span<const uint8_t> imageBytes) const;
  // The last use is written with the other stamps of the frame, once a run per picture.
  void UpdateLastUsageTimestamp(std::string_view imageName);
  static std::string RemoveInvalidFileNameChars(std::string_view fileName);
  void CleanUpUnusedImages() const;

  // A sprite covering the whole of IMAGE, pivot centred.
  static std::shared_ptr<const Sprite> MakePictureSprite(ImageData image, std::string name);

 private:
  Task<> Download(std::string url, bool save, SpriteCallback callback);
  Task<> FlushTimestamps();

  std::vector<std::filesystem::path> stamps_;
  std::unordered_set<std::string> stamped_;
};

}  // namespace kivo
