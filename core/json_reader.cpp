#include "core/json_reader.h"

#include <atomic>
#include <chrono>
#include <filesystem>

#include "core/image_cache.h"
#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/net/http_client.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/worker_pool.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(JsonReader)

namespace fs = std::filesystem;

namespace {

// A picture decoded on a worker, within the limits read on the main loop; DONE is set last.
struct Decoded {
  std::atomic<bool> done{false};
  std::optional<ImageData> image;
};

std::shared_ptr<Decoded> DecodeOffMainLoop(std::shared_ptr<const std::string> bytes) {
  auto out = std::make_shared<Decoded>();
  RunOffMainLoop([bytes = std::move(bytes), out, limits = DecodeLimits::FromSettings()] {
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    out->image = DecodeImage(view, limits);
    out->done.store(true, std::memory_order_release);
  });
  return out;
}

}  // namespace

void JsonReader::Awake() {
  ClaimInstance();
}

void JsonReader::Start() {
  CleanUpUnusedImages();
}

std::shared_ptr<const Sprite> JsonReader::MakePictureSprite(ImageData image, std::string name) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  return MakeSprite(std::make_shared<const ImageData>(std::move(image)), std::move(name));
}

void JsonReader::DownloadImage(std::string url, SpriteCallback callback) {
  StartTask(Download(std::move(url), true, std::move(callback)));
}

void JsonReader::DownloadImageWithoutSaving(std::string url, SpriteCallback callback) {
  StartTask(Download(std::move(url), false, std::move(callback)));
}

Task<> JsonReader::Download(std::string url, bool save, SpriteCallback callback) {
  auto deliver = [&callback](std::shared_ptr<const Sprite> sprite) {
    if (callback) callback(std::move(sprite));
  };
  if (url.empty()) {
    log::Error("Invalid URL provided.");
    deliver(nullptr);
    co_return;
  }
  const std::string name = ImageCache::CacheName(url);
  if (!save) log::Info("Image Name: " + name);
  const bool usableName = ImageCache::IsSafeName(name);
  if (!usableName)
    log::Warning("The picture " + url + " has no usable file name; it is not cached.");

  std::optional<fs::path> file =
      usableName ? ImageCache::PathOf("", name) : std::optional<fs::path>();
  if (file && (pictures::Find(file->string()) || ImageCache::Exists(*file))) {
    // One decode per picture, off the main loop, shared by every card that shows it.
    std::shared_ptr<const pictures::Loading> loading =
        pictures::Load(file->string(), name, DecodeLimits::FromSettings());
    // A named awaitable: GCC 12 may destroy a temporary one twice.
    WaitForAnswer cached{[loading] { return loading->done.load(std::memory_order_acquire); }};
    co_await cached;
    if (!loading->sprite) {
      log::Error("Failed to create sprite from texture: " + url + ": " + loading->error);
      // The cache holds only pictures that decode: a file that was read and did not decode
      // goes, and the next use downloads the picture again.
      if (loading->error.starts_with("image:")) {
        std::error_code ec;
        fs::remove(*file, ec);
        pictures::Forget(file->string());
      }
      deliver(nullptr);
      co_return;
    }
    UpdateLastUsageTimestamp(name);
    deliver(loading->sprite);
    co_return;
  }

  Future<net::HttpResponse> answer = net::HttpClient::For(world()).Send(
      {.method = net::HttpMethod::Get, .url = url, .kind = net::HttpResultKind::Bytes});
  net::HttpResponse r = co_await answer;
  if (!r.ok) {
    log::Error("Failed to download image from " + url + ": " + r.error);
    deliver(nullptr);
    co_return;
  }
  auto body = std::make_shared<const std::string>(std::move(r.body));
  std::shared_ptr<Decoded> decoded = DecodeOffMainLoop(body);
  WaitForAnswer downloaded{[decoded] { return decoded->done.load(std::memory_order_acquire); }};
  co_await downloaded;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body->data()), body->size());
  std::optional<ImageData>& image = decoded->image;
  // A picture the decoder refuses (too large, inflating past its size) is a failed download.
  if (!image || image->width <= 0) {
    log::Error("Failed to download image from " + url + ": Texture is null.");
    deliver(nullptr);
    co_return;
  }
  if (save && file) {
    std::string error;
    auto png = ImageCache::PngBytes(bytes, *image, error);
    if (!png)
      log::Error("Error saving image " + name + ": " + error);
    else if (SaveImage(name, *png)) {
      // Stored: the decoded picture is the file's from now on, shared with its next users.
      deliver(pictures::Put(file->string(), std::move(*image), name));
      co_return;
    }
  }
  deliver(MakePictureSprite(std::move(*image), name));
}

bool JsonReader::ImageExists(std::string_view imageName) const {
  auto path = ImageCache::PathOf("", imageName);
  return path && ImageCache::Exists(*path);
}

std::optional<std::vector<uint8_t>> JsonReader::LoadImage(std::string_view imageName) const {
  std::string error = "not a usable file name";
  std::optional<std::vector<uint8_t>> bytes;
  if (auto path = ImageCache::PathOf("", imageName)) bytes = ImageCache::Read(*path, error);
  if (!bytes) log::Error("Error loading image " + std::string(imageName) + ": " + error);
  return bytes;
}

bool JsonReader::SaveImage(std::string_view imageName, std::span<const uint8_t> imageBytes) const {
  std::string error = "not a usable file name";
  auto path = ImageCache::PathOf("", imageName);
  if (path && ImageCache::Write(*path, imageBytes, error)) return true;
  log::Error("Error saving image " + std::string(imageName) + ": " + error);
  return false;
}

void JsonReader::UpdateLastUsageTimestamp(std::string_view imageName) {
  auto path = ImageCache::PathOf("", imageName);
  if (!path) {
    log::Error("Error updating timestamp for " + std::string(imageName) +
               ": not a usable file name");
    return;
  }
  // A stamp a run has written already is as good as a new one for a clean-up that counts days.
  if (!stamped_.insert(path->string()).second) return;
  const bool first = stamps_.empty();
  stamps_.push_back(*path);
  if (first) StartTask(FlushTimestamps());
}

Task<> JsonReader::FlushTimestamps() {
  // The stamps of one frame go to disk together, off the main loop.
  co_await NextFrame{};
  RunOffMainLoop([paths = std::move(stamps_)] {
    for (const fs::path& path : paths) {
      std::string error;
      if (!ImageCache::Touch(path, error))
        log::Error("Error updating timestamp for " + path.filename().string() + ": " + error);
    }
  });
  stamps_.clear();
}

std::string JsonReader::RemoveInvalidFileNameChars(std::string_view fileName) {
  return ImageCache::RemoveInvalidFileNameChars(fileName);
}

void JsonReader::CleanUpUnusedImages() const {
  const fs::path root = ImageCache::Root();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return;
  const auto limit =
      fs::file_time_type::clock::now() - std::chrono::duration_cast<fs::file_time_type::duration>(
                                             std::chrono::duration<double>(kUnusedSeconds));
  // Collected first: deleting while the directory is walked may skip entries.
  std::vector<fs::path> unused;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    std::error_code fileEc;
    if (!entry.is_regular_file(fileEc) || !entry.path().filename().string().ends_with(".png"))
      continue;
    auto written = entry.last_write_time(fileEc);
    if (!fileEc && written < limit) unused.push_back(entry.path());
  }
  for (const fs::path& path : unused) {
    log::Info("Deleting image: " + path.string());
    pictures::Forget(path.string());
    std::error_code removeEc;
    if (!fs::remove(path, removeEc) || removeEc)
      log::Error("Error deleting image " + path.string() + ": " +
                 (removeEc ? removeEc.message() : std::string("no such file")));
  }
}

}  // namespace kivo
