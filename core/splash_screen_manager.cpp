/*
 * Runs the start-up screen: fetches the loading answer, brings its pictures into the disk cache,
 * shows the progress and then routes to sign-in or to the check of the stored token. Two paths
 * lead to the routing, the last picture counted and a fixed delay, and both end in
 * CheckConditionsAndLoadMain, which therefore has to bear repeated calls. CountImages gives the
 * total and Fetches the work; the two must agree. Tasks waiting for the same address share one
 * entry in downloads_.
 */
#include "core/splash_screen_manager.h"

#include <cmath>
#include <cstdio>

#include "core/endpoints.h"
#include "core/image_cache.h"
#include "core/internet_connection_manager.h"
#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "core/token_validator.h"
#include "core/version_manager.h"
#include "engine/json/record.h"
#include "engine/net/http_client.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SplashScreenManager)

namespace {

size_t BillboardCount(const SplashScreenManager::Details& details) {
  size_t n = 0;
  for (const auto* list : details.Billboards()) n += list->size();
  return n;
}

}  // namespace

std::string SplashScreenManager::DidLoadLayout() {
  if (!slider) return "slider: a progress bar is required";
  if (!sliderText) return "sliderText: a label is required";
  return {};
}

void SplashScreenManager::Start() {
  if (sliderText) sliderText->SetText("0%");
  if (slider) slider->SetValueWithoutNotify(0);
  myJsonReader = JsonReader::instance;
  url = Address(endpoints::kLoading);
  progressImages = 0;
  SetStage(Stage::Connecting);
  StartTask(LoadingTask());
  // Runs beside the loading task, so the screen is left even when the loading request fails or a
  // picture never arrives.
  StartTask(RoutingDelay());
}

void SplashScreenManager::Update() {
  if (sliderText) {
    char text[32];
    // Rounded and padded to two digits: 7.4 shows as 07% and 99.6 as 100%. The label is set only
    // when the text changes, not each frame.
    std::snprintf(text, sizeof text, "%02ld%%", std::lround(percentage_progress));
    if (sliderText->text != text) sliderText->SetText(text);
  }
  // Takes up a routing that was stopped by the version check. The flag is cleared first, so the
  // new attempt can be held again.
  if (routingHeld_ && !(versionManager && versionManager->HoldsRouting())) {
    routingHeld_ = false;
    StartTask(CheckConditionsAndLoadMain());
  }
  // The total is 0 until the loading answer has been read, which keeps 0 >= 0 from routing at
  // once. Afterwards this holds on every frame, and the flags in CheckConditionsAndLoadMain stop
  // the repeats.
  if (totalImages > 0 && progressImages >= totalImages) StartTask(CheckConditionsAndLoadMain());
}

std::string_view SplashScreenManager::StageKey(Stage stage) {
  switch (stage) {
    case Stage::Connecting:
      return "startConnecting";
    case Stage::Unreachable:
      return "startUnreachable";
    case Stage::Pictures:
      return "startPictures";
    case Stage::Version:
      return "startVersion";
    case Stage::SignIn:
      return "startSignIn";
  }
  return "startConnecting";
}

void SplashScreenManager::SetStage(Stage stage) {
  stage_ = stage;
  // Shaped like every other text, so Arabic reads joined and right to left.
  if (statusText)
    SetShapedText(statusText.Get(),
                  text::Localization::Shared().Get("Lists", std::string(StageKey(stage))));
}

Task<> SplashScreenManager::RoutingDelay() {
  co_await WaitRealSeconds{kRoutingDelaySeconds};
  StartAfterCertainTime();
}

void SplashScreenManager::StartAfterCertainTime() {
  StartTask(CheckConditionsAndLoadMain());
}

bool SplashScreenManager::isLoggedIn() const {
  LocalStore* store = LocalStore::Current();
  // An empty token counts as signed out, as does a run without a store.
  return store && store->HasKey(keys::kToken) && !store->GetString(keys::kToken).empty();
}

Task<> SplashScreenManager::CheckConditionsAndLoadMain() {
  // Comes before the sign-in test, so no scene opens while the version manager holds the routing.
  // Update tries again once it lets go.
  if (versionManager && versionManager->HoldsRouting()) {
    // The stage is set on the first held attempt only; later ones find routingHeld_ true.
    if (!routingHeld_ && versionManager->verdict() == VersionManager::Verdict::Pending)
      SetStage(Stage::Version);
    routingHeld_ = true;
    co_return;
  }
  if (!isLoggedIn() || InternetConnectionManager::spawned) {
    // One scene request per start-up screen: a missing scene is logged once, not every frame.
    if (routeRequested_) co_return;
    routeRequested_ = true;
    // A signed-in player who starts offline keeps the stored sign-in and is told why the
    // sign-in screen opens.
    if (isLoggedIn())
      if (TokenValidator* validator = Validator()) validator->ShowUnreachableOnAuth();
    world().LoadScene(std::string(kAuthScene));
    co_return;
  }
  // Update calls this each frame once the pictures are in; the flag lets the validation start only
  // once.
  if (isInProcessOfValidating) co_return;
  isInProcessOfValidating = true;
  SetStage(Stage::SignIn);
  if (TokenValidator* validator = Validator()) validator->StartValidation();
}

// Looks for a validator in three steps: the reference already held, the running instance, then one
// made from the template. The result is null when the template gives none, so callers test it.
TokenValidator* SplashScreenManager::Validator() {
  if (tokenValidator) return tokenValidator.Get();
  if (!TokenValidator::instance) world().layouts().Instantiate("SigninTokenValidator", nullptr);
  if (!TokenValidator::instance)
    log::Error("No token validator: the stored sign-in cannot be checked.");
  tokenValidator.Reset(TokenValidator::instance);
  return tokenValidator.Get();
}

// Must count exactly what Fetches lists, or the progress ends below or above 100. Two ads, a
// regular room with a bonus level and an endless room with three billboards give 2 + (2 + 1) + (2
// + 3) = 10.
float SplashScreenManager::CountImages(const Root& root) {
  size_t n = root.ads.size();
  for (const Game& game : root.games) n += game.images.size();
  for (const RegularRoom& room : root.regularRooms) {
    n += 2;
    if (room.details) n += room.details->bonusLevel ? 1 : BillboardCount(*room.details);
  }
  for (const EndlessRoom& room : root.endlessRooms) {
    n += 2;
    if (room.details) n += BillboardCount(*room.details);
  }
  n += root.avatarIcons.size() + root.themes.size();
  return static_cast<float>(n);
}

std::vector<SplashScreenManager::Fetch> SplashScreenManager::Fetches(const Root& root) {
  std::vector<Fetch> out;
  auto intoRoot = [&out](const std::vector<std::string>& list) {
    for (const std::string& u : list) out.push_back({u, ""});
  };
  intoRoot(root.avatarIcons);
  intoRoot(root.themes);
  intoRoot(root.ads);
  for (const Game& game : root.games) intoRoot(game.images);
  // The bonus argument is true for regular rooms alone, as in CountImages: there a bonus picture
  // replaces the billboards, while an endless room lists its billboards regardless.
  auto rooms = [&out](const std::vector<RegularRoom>& list, std::string_view kind, bool bonus) {
    for (const RegularRoom& room : list) {
      out.push_back({room.product, ""});
      out.push_back({room.partner, ""});
      if (!room.details) continue;
      if (bonus && room.details->bonusLevel) {
        out.push_back({*room.details->bonusLevel, ""});
        continue;
      }
      const std::string folder = ImageCache::RoomFolder(kind, room.id);
      for (const auto* billboards : room.details->Billboards())
        for (const std::string& u : *billboards) out.push_back({u, folder});
    }
  };
  rooms(root.regularRooms, ImageCache::kRegularRoomFolder, true);
  rooms(root.endlessRooms, ImageCache::kEndlessRoomFolder, false);
  return out;
}

Task<> SplashScreenManager::LoadingTask() {
  // The loading request carries no header: it is made before anyone signs in.
  Future<net::HttpResponse> answer = net::HttpClient::For(world()).Send({.url = url});
  net::HttpResponse r = co_await answer;
  // On a failure the total stays 0, so Update does not route and the delay alone leads on.
  if (!r.ok) {
    log::Error("Error: " + r.error);
    SetStage(Stage::Unreachable);
    co_return;
  }
  JsonResult<Root> root = FromJson<Root>(r.body);
  if (!root) {
    log::Error("Error: " + (root.null ? std::string("empty loading answer") : root.error));
    SetStage(Stage::Unreachable);
    co_return;
  }
  SetStage(Stage::Pictures);
  // Set before the first fetch, because a picture already on disk is counted at once and
  // CountImage divides by this total.
  totalImages = CountImages(*root);
  for (const Fetch& fetch : Fetches(*root)) LoadImageAndSaveInDisk(fetch.url, {}, fetch.folder);
}

std::string SplashScreenManager::RemoveInvalidFileNameChars(std::string_view fileName) {
  return ImageCache::RemoveInvalidFileNameChars(fileName);
}

bool SplashScreenManager::ImageExists(std::string_view folderName, std::string_view name) const {
  auto path = ImageCache::PathOf(folderName, name);
  return path && ImageCache::Exists(*path);
}

void SplashScreenManager::LoadImageAndSaveInDisk(const std::string& pictureUrl, const std::string&,
                                                 const std::string& folderName) {
  const std::string name = ImageCache::CacheName(pictureUrl);
  auto path = ImageCache::PathOf(folderName, name);
  if (!path) {
    log::Error("Error: the picture " + pictureUrl + " in \"" + folderName +
               "\" has no usable file name; it is not fetched.");
    return;
  }
  // A cached picture counts as done without a download, so a later start can fill the bar within
  // this loop.
  if (ImageCache::Exists(*path)) {
    CountImage();
    return;
  }
  std::string error;
  if (!ImageCache::MakeFolders(path->parent_path(), error))
    log::Error("Error: cannot create the folder of " + path->string() + ": " + error);
  StartTask(LoadTextureFromWeb(pictureUrl, name, folderName));
}

// The strings are taken by value since the task outlives the caller's. The first fetch of an
// address leads and sends the request; the others add their target and wait for the result.
Task<> SplashScreenManager::LoadTextureFromWeb(std::string pictureUrl, std::string fileName,
                                               std::string folderName) {
  auto path = ImageCache::PathOf(folderName, fileName);
  if (!path) co_return;
  // A fetch of an address already on its way waits for that download; the same file asked
  // for twice is written once and counted for each fetch.
  std::shared_ptr<ImageCache::Stored> stored;
  std::shared_ptr<Download> download;
  bool leader = false;
  if (auto it = downloads_.find(pictureUrl); it != downloads_.end()) {
    download = it->second;
  } else {
    download = std::make_shared<Download>();
    downloads_.emplace(pictureUrl, download);
    leader = true;
  }
  // The same address wanted in two folders makes two targets from one download. Wanted twice in
  // one folder, it makes one target whose result both tasks wait for.
  for (const ImageCache::Target& target : download->targets)
    if (target.path == *path) stored = target.result;
  if (!stored) {
    stored = std::make_shared<ImageCache::Stored>();
    download->targets.push_back({*path, stored});
  }

  if (leader) {
    Future<net::HttpResponse> answer =
        net::HttpClient::For(world()).Send({.url = pictureUrl, .kind = net::HttpResultKind::Bytes});
    net::HttpResponse r = co_await answer;
    // Removed before the targets are handed over, so a later fetch of this address starts its own
    // download instead of joining a list nobody will write.
    if (auto it = downloads_.find(pictureUrl); it != downloads_.end() && it->second == download)
      downloads_.erase(it);
    if (!r.ok) {
      download->failed = true;
      download->error = r.error;
      // Wakes every task that waits on this download; each then sees the failed flag, set
      // beforehand, and logs the error itself.
      for (ImageCache::Target& target : download->targets)
        target.result->done.store(true, std::memory_order_release);
    } else {
      // Decoded, made PNG and written off the main loop; the body goes with that job.
      ImageCache::StoreAsync(std::make_shared<const std::string>(std::move(r.body)),
                             std::move(download->targets));
    }
    download->targets.clear();
  }
  // Taken as soon as the worker has written it, between frames too.
  WaitForAnswer written{[stored] { return stored->done.load(std::memory_order_acquire); }};
  co_await written;
  if (download->failed) {
    log::Error("Error: " + download->error);
    co_return;
  }
  if (!stored->ok) {
    log::Error("Error saving image " + fileName + ": " + stored->error);
    co_return;
  }
  CountImage();
}

bool SplashScreenManager::saveImage(std::string_view name, std::span<const uint8_t> bytes,
                                    std::string_view folderName) const {
  // This text is logged when there is no path; otherwise Write is given the string for its own
  // error.
  std::string error = "not a usable file name";
  auto path = ImageCache::PathOf(folderName, name);
  if (path && ImageCache::Write(*path, bytes, error)) return true;
  log::Error("Error saving image " + std::string(name) + ": " + error);
  return false;
}

void SplashScreenManager::CountImage() {
  progressImages += 1;
  // Five of twenty pictures give 25, and the slider gets 0.25. Pictures that fail are not counted,
  // so the bar then stays short of the end and the routing is left to the delay.
  percentage_progress = progressImages / totalImages * 100;
  if (slider) slider->SetValueWithoutNotify(percentage_progress / 100);
  // Every picture is in, so the routing comes at the next frame: the screen it will most
  // likely open decodes its own pictures in the meantime.
  if (progressImages >= totalImages && !nextScenePreloaded_) {
    nextScenePreloaded_ = true;
    // The same test that CheckConditionsAndLoadMain makes, so the preloaded scene matches the
    // route as things stand now. The flag above keeps it to one preload.
    const bool toSignIn = !isLoggedIn() || InternetConnectionManager::spawned;
    world().layouts().PreloadScene(std::string(toSignIn ? kAuthScene : kMainScene));
  }
}

}  // namespace kivo
