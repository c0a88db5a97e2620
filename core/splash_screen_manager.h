#pragma once
// The start-up screen: asks the backend for every picture the client will show, downloads
// those the cache lacks, shows the progress as a bar and a percentage, and routes when all
// pictures are present, or 15 s after the screen started, whichever comes first.
//
// Counting rule (totalImages): the ads; each game's images; per regular room 2, plus 1 when
// its details have a bonusLevel, else the length of its eight billboard lists; per endless
// room 2 plus its eight billboard lists; then the avatar icons and the themes. A picture that
// cannot be fetched is never counted, so the 15 s call routes then.
//
// The version gate, when the layout names one, holds the routing until it has decided, and
// for good when this client is too old. Beside the percentage, the status label says what the
// screen waits for: the backend, the pictures, the version check or the sign-in check.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "core/image_cache.h"
#include "core/scene_names.h"
#include "engine/runtime/component.h"
#include "engine/runtime/ref.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

namespace kivo {

class JsonReader;
class TokenValidator;
class VersionManager;

class SplashScreenManager : public Component {
  KIVO_COMPONENT(SplashScreenManager)
 public:
  // The loading answer.
  using Details = kivo::Details;
  struct Game {
    std::string id;
    std::vector<std::string> images;
    template <class V>
    void Fields(V& v) {
      v.Field("id", id);
      v.Field("images", images);
    }
  };
  struct RegularRoom {
    std::string id;
    std::string product;
    std::string partner;
    std::optional<Details> details;
    template <class V>
    void Fields(V& v) {
      v.Field("id", id);
      v.Field("product", product);
      v.Field("partner", partner);
      v.Field("details", details);
    }
  };
  using EndlessRoom = RegularRoom;
  struct Root {
    std::vector<std::string> avatarIcons;
    std::vector<Game> games;
    std::vector<RegularRoom> regularRooms;
    std::vector<EndlessRoom> endlessRooms;
    std::vector<std::string> themes;
    std::vector<std::string> ads;
    template <class V>
    void Fields(V& v) {
      v.Field("avatarIcons", avatarIcons);
      v.Field("games", games);
      v.Field("regularRooms", regularRooms);
      v.Field("endlessRooms", endlessRooms);
      v.Field("themes", themes);
      v.Field("ads", ads);
    }
  };
  // One picture to fetch: its address and its folder below the cache root ("" for the root).
  struct Fetch {
    std::string url;
    std::string folder;
    bool operator==(const Fetch&) const = default;
  };

  static constexpr double kRoutingDelaySeconds = 15;
  static constexpr std::string_view kAuthScene = scenes::kAuth;
  static constexpr std::string_view kMainScene = scenes::kMain;

  Ref<ui::Slider> slider;
  Ref<ui::Label> sliderText;
  std::string url;
  JsonReader* myJsonReader = nullptr;
  float totalImages = 0;
  float progressImages = 0;
  float percentage_progress = 0;
  bool isInProcessOfValidating = false;
  // The start-up check of the stored sign-in; without one in the layout, the run's validator
  // is used, made from the "SigninTokenValidator" template when there is none yet.
  Ref<TokenValidator> tokenValidator;
  Ref<VersionManager> versionManager;
  // What the screen waits for, in the "Lists" string table.
  Ref<ui::Label> statusText;

  // The steps the status label names.
  enum class Stage { Connecting, Unreachable, Pictures, Version, SignIn };

  template <class V>
  void Fields(V& v) {
    v.Field("slider", slider);
    v.Field("sliderText", sliderText);
    v.Field("tokenValidator", tokenValidator);
    v.Field("versionManager", versionManager);
    v.Field("statusText", statusText);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  // The routing, 15 s after the screen started.
  void StartAfterCertainTime();
  // A player is signed in: the store has a non-empty "token".
  bool isLoggedIn() const;
  // The routing step: "Auth" without a signed-in player or while the no-connection panel
  // shows; otherwise one validation of the stored token per start-up screen, whose verdict
  // opens the next screen.
  Task<> CheckConditionsAndLoadMain();

  Stage stage() const { return stage_; }
  static std::string_view StageKey(Stage stage);

  static float CountImages(const Root& root);
  // Every picture of the answer, in fetch order.
  static std::vector<Fetch> Fetches(const Root& root);

  static std::string RemoveInvalidFileNameChars(std::string_view fileName);
  bool ImageExists(std::string_view folderName, std::string_view name) const;
  // Counts a cached picture at once, else downloads and stores it (then counts it).
  void LoadImageAndSaveInDisk(const std::string& url, const std::string& fileName,
                              const std::string& folderName);
  Task<> LoadTextureFromWeb(std::string url, std::string fileName, std::string folderName);
  bool saveImage(std::string_view name, std::span<const uint8_t> bytes,
                 std::string_view folderName) const;

 private:
  Task<> LoadingTask();
  Task<> RoutingDelay();
  void CountImage();
  TokenValidator* Validator();
  void SetStage(Stage stage);
  bool routeRequested_ = false;
  bool nextScenePreloaded_ = false;
  // A routing came while the version gate held it: it runs once the gate lets it.
  bool routingHeld_ = false;
  Stage stage_ = Stage::Connecting;
  // One download per picture address while it is in flight: a fetch of an address already
  // on its way joins it, and the one answer is written to every file asked for. It is let go
  // as soon as its answer has arrived; a fetch after that downloads again.
  struct Download {
    std::vector<ImageCache::Target> targets;
    bool failed = false;
    std::string error;
  };
  std::map<std::string, std::shared_ptr<Download>, std::less<>> downloads_;
};

}  // namespace kivo
