#pragma once
// The picture cache on the device: where pictures live and how they are named.
//
// - The root is its own folder ("imageCacheDir" setting, else DATA/images), so a picture can
//   never overwrite the local store or the settings kept in the data folder.
// - A picture lives in the root or in a room folder, "RegularRoom/" + room id + "/" or
//   "EndlessRoom/" + room id + "/".
// - The cache name of an address is the part after its last "/", cut before its last "."
//   when it has one, with the characters a file name cannot hold removed. No extension.
// - Files hold PNG whatever was downloaded; a file's modification time is its last use.
//
// Names come from the backend: a name or folder part that is empty, "." or ".." is refused,
// so nothing the backend sends reaches outside the cache.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"

namespace kivo {

class ImageCache {
 public:
  static constexpr std::string_view kRegularRoomFolder = "RegularRoom";
  static constexpr std::string_view kEndlessRoomFolder = "EndlessRoom";

  static std::filesystem::path Root();

  // Removes NUL and "/" (what the file system forbids), and "\" and the other control
  // characters, which no picture name needs.
  static std::string RemoveInvalidFileNameChars(std::string_view fileName);
  static std::string CacheName(std::string_view url);
  // A name that names a file inside its folder.
  static bool IsSafeName(std::string_view name);
  // KIND + "/" + room id + "/", the id cleaned like a file name.
  static std::string RoomFolder(std::string_view kind, std::string_view roomId);
  // Root + "/" + folder + name; none when the name or a part of the folder is not safe.
  static std::optional<std::filesystem::path> PathOf(std::string_view folder,
                                                     std::string_view name);

  // A regular file at PATH.
  static bool Exists(const std::filesystem::path& path);
  static std::optional<std::vector<uint8_t>> Read(const std::filesystem::path& path,
                                                  std::string& error);
  // Creates FOLDER and its missing levels; those in the cache are made owner-only.
  static bool MakeFolders(const std::filesystem::path& folder, std::string& error);
  // Creates the folders, writes a temporary file and renames it into place, so a crash
  // never leaves a half-written picture that would count as cached.
  static bool Write(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    std::string& error);
  // Sets the modification time to now (the last use).
  static bool Touch(const std::filesystem::path& path, std::string& error);

  // The PNG form of downloaded bytes that decoded into IMAGE: the bytes themselves when they
  // are PNG already, else IMAGE encoded.
  static std::optional<std::vector<uint8_t>> PngBytes(std::span<const uint8_t> downloaded,
                                                      const ImageData& image, std::string& error);
  static bool IsPng(std::span<const uint8_t> bytes);

  // The outcome of a picture stored off the main loop; DONE is set last.
  struct Stored {
    std::atomic<bool> done{false};
    bool ok = false;
    std::string error;
  };
  // Checks that downloaded bytes decode (within the decode limits of the settings, read here),
  // turns them into PNG and writes them at PATH on a worker thread, so that hundreds of
  // start-up pictures neither stall frames nor wait for one another. A PNG is checked without
  // being decoded and written as it came; another format is decoded and encoded. Nothing of
  // the world is touched there; the caller polls RESULT from its task. The worker drops the
  // bytes once the file is written.
  static void StoreAsync(std::shared_ptr<const std::string> downloaded, std::filesystem::path path,
                         std::shared_ptr<Stored> result);
  // One download stored at several files (one address fetched into several folders): decoded
  // once, each file written and told in its own result. A picture that does not decode is
  // written nowhere.
  struct Target {
    std::filesystem::path path;
    std::shared_ptr<Stored> result;
  };
  static void StoreAsync(std::shared_ptr<const std::string> downloaded,
                         std::vector<Target> targets);
  // Decoding, encoding and writing in one step (what StoreAsync runs).
  static bool Store(std::span<const uint8_t> downloaded, const std::filesystem::path& path,
                    const DecodeLimits& limits, std::string& error);
};

}  // namespace kivo
