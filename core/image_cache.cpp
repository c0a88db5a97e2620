#include "core/image_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/settings_keys.h"
#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/platform/platform.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/worker_pool.h"
#include "engine/store/local_store.h"

namespace kivo {

namespace fs = std::filesystem;

fs::path ImageCache::Root() {
  if (auto dir = Settings::Current().Get(settings::kImageCacheDir); dir && !dir->empty())
    return fs::path(*dir);
  fs::path data = Platform::dataDir();
  if (data.empty()) data = DefaultDataDir();
  return data / "images";
}

std::string ImageCache::RemoveInvalidFileNameChars(std::string_view fileName) {
  std::string out;
  out.reserve(fileName.size());
  for (char c : fileName) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') continue;
    out.push_back(c);
  }
  return out;
}

std::string ImageCache::CacheName(std::string_view url) {
  size_t slash = url.rfind('/');
  std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot != std::string_view::npos) last = last.substr(0, dot);
  return RemoveInvalidFileNameChars(last);
}

bool ImageCache::IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return RemoveInvalidFileNameChars(name).size() == name.size();
}

std::string ImageCache::RoomFolder(std::string_view kind, std::string_view roomId) {
  return std::string(kind) + "/" + RemoveInvalidFileNameChars(roomId) + "/";
}

std::optional<fs::path> ImageCache::PathOf(std::string_view folder, std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  fs::path path = Root();
  // The folder is "" or parts each followed by "/".
  size_t at = 0;
  while (at < folder.size()) {
    size_t slash = folder.find('/', at);
    if (slash == std::string_view::npos) slash = folder.size();
    std::string_view part = folder.substr(at, slash - at);
    if (!IsSafeName(part)) return std::nullopt;
    path /= std::string(part);
    at = slash + 1;
  }
  path /= std::string(name);
  return path;
}

bool ImageCache::Exists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<std::vector<uint8_t>> ImageCache::Read(const fs::path& path, std::string& error) {
  return ReadFileBytes(path.string(), &error);
}

bool ImageCache::MakeFolders(const fs::path& folder, std::string& error) {
  // Owner-only like the rest of the data folder, whatever the umask: the root and every
  // level below it that the cache owns. Levels above the root are made but left alone.
  const fs::path root = Root();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  const fs::path relative = folder.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return true;
  fs::path level = root;
  if (::chmod(level.c_str(), 0700) != 0) {
    error = std::strerror(errno);
    return false;
  }
  for (const fs::path& part : relative) {
    if (part == ".") continue;
    level /= part;
    ::chmod(level.c_str(), 0700);
  }
  return true;
}

bool ImageCache::Write(const fs::path& path, std::span<const uint8_t> bytes, std::string& error) {
  static std::atomic<uint64_t> counter{0};
  if (!MakeFolders(path.parent_path(), error)) return false;
  fs::path temp = path;
  temp += ".part" + std::to_string(++counter);
  std::error_code ec;
  // A new file of our own (never a link someone left in the cache), owner-only.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != bytes.size() || !closed) {
    error = "write failed";
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, path, ec);
  if (ec) {
    error = ec.message();
    fs::remove(temp, ec);
    return false;
  }
  // New bytes: a picture decoded from the old ones is not this file's any more.
  pictures::Forget(path.string());
  return true;
}

bool ImageCache::Touch(const fs::path& path, std::string& error) {
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return true;
}

bool ImageCache::IsPng(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<std::vector<uint8_t>> ImageCache::PngBytes(std::span<const uint8_t> downloaded,
                                                         const ImageData& image,
                                                         std::string& error) {
  // A PNG that decoded is already the file we would write; encoding it again only costs time.
  if (IsPng(downloaded)) return std::vector<uint8_t>(downloaded.begin(), downloaded.end());
  return EncodePng(image, &error);
}

bool ImageCache::Store(std::span<const uint8_t> downloaded, const fs::path& path,
                       const DecodeLimits& limits, std::string& error) {
  std::optional<ImageData> image = DecodeImage(downloaded, limits, &error);
  if (!image) {
    error = "the picture does not decode: " + error;
    return false;
  }
  auto png = PngBytes(downloaded, *image, error);
  return png && Write(path, *png, error);
}

void ImageCache::StoreAsync(std::shared_ptr<const std::string> downloaded, fs::path path,
                            std::shared_ptr<Stored> result) {
  std::vector<Target> targets;
  targets.push_back({std::move(path), std::move(result)});
  StoreAsync(std::move(downloaded), std::move(targets));
}

void ImageCache::StoreAsync(std::shared_ptr<const std::string> downloaded,
                            std::vector<Target> targets) {
  if (targets.empty()) return;
  RunOffMainLoop([bytes = std::move(downloaded), targets = std::move(targets),
                  limits = DecodeLimits::FromSettings()]() mutable {
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    std::string error;
    // A PNG is checked, not decoded, and written as it came: the screen that shows it decodes
    // it then, once, into the picture cache. Anything else is decoded and encoded once for all
    // its files.
    std::optional<ImageData> image;
    std::optional<std::vector<uint8_t>> encoded;
    std::span<const uint8_t> png;
    bool ready = false;
    if (IsPng(view)) {
      ready = PngDecodes(view, limits, &error);
      if (ready) png = view;
    } else if ((image = DecodeImage(view, limits, &error))) {
      ready = (encoded = EncodePng(*image, &error)).has_value();
      if (ready) png = *encoded;
    }
    if (!ready) error = "the picture does not decode: " + error;
    bool cached = false;
    for (Target& target : targets) {
      Stored& result = *target.result;
      if (!ready)
        result.error = error;
      else if (Write(target.path, png, result.error))
        result.ok = true;
      // Decoded once: the picture cache keeps it for the screens that show it next.
      if (result.ok && image && !cached) {
        cached = true;
        pictures::Put(target.path.string(), std::move(*image), target.path.filename().string());
      }
    }
    // The answer is let go here, not when the screen that asked for it closes.
    encoded.reset();
    bytes.reset();
    // Results are told last, once every file of this answer is on disk (or failed).
    for (Target& target : targets) target.result->done.store(true, std::memory_order_release);
  });
}

}  // namespace kivo
