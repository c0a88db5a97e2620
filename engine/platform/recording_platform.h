#pragma once
// Test doubles that record what was asked of the platform, and a scope that puts all of them
// in place and restores the previous services when it ends:
//
//   RecordingPlatform platform;
//   ... code under test calls Platform::browser().Open(url) ...
//   EXPECT_EQ(platform.browser->opened, std::vector<std::string>{url});
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/platform.h"

namespace kivo {

class RecordingBrowser : public Browser {
 public:
  // Accepted (http/https) and refused addresses, in call order.
  std::vector<std::string> opened, refused;
  bool Open(std::string_view url) override;
};

class RecordingClipboard : public Clipboard {
 public:
  std::string text;
  std::vector<std::string> copies;
  void SetText(std::string_view t) override;
  std::string GetText() override { return text; }
};

class RecordingShareSheet : public ShareSheet {
 public:
  struct Share {
    std::string subject, text, mimeType;
  };
  std::vector<Share> shares;
  void ShareText(std::string_view subject, std::string_view text,
                 std::string_view mimeType = "text/plain") override;
};

class RecordingVibration : public Vibration {
 public:
  struct Pulse {
    int milliseconds;
    int amplitude;
    bool operator==(const Pulse&) const = default;
  };
  int count = 0;
  std::vector<Pulse> pulses;
  void Vibrate(int milliseconds = 400, int amplitude = 255) override {
    ++count;
    pulses.push_back({milliseconds, amplitude});
  }
};

// Remembers every switch of the display's sleep.
class RecordingScreenAwake : public ScreenAwake {
 public:
  std::vector<bool> switches;  // true: kept awake

 protected:
  void Apply(bool keepAwake) override { switches.push_back(keepAwake); }
};

// Grants what is in granted (or everything with grantAll); a request stays unanswered until
// the test calls Answer, as a player who has not tapped yet.
class RecordingPermissions : public Permissions {
 public:
  bool grantAll = false;
  std::set<std::string> granted;
  std::vector<std::string> requested;
  bool IsGranted(std::string_view permission) override;
  Future<bool> Request(std::string_view permission) override;
  // Answers the pending requests for permission; a grant is remembered.
  void Answer(std::string_view permission, bool grant);

 private:
  std::vector<std::pair<std::string, FutureSource<bool>>> pending_;
};

class RecordingReachability : public Reachability {
 public:
  bool reachable = true;
  int checks = 0;
  bool IsReachable() override {
    ++checks;
    return reachable;
  }
};

// Delivers tokens only when the test emits them.
class RecordingPushMessaging : public PushMessaging {
 public:
  PushAvailability availability{true, "Available"};
  std::optional<bool> autoInit;
  int permissionRequests = 0;
  struct LoggedEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
  };
  std::vector<LoggedEvent> events;

  Future<PushAvailability> CheckDependencies() override;
  void SetAutoInitEnabled(bool enabled) override { autoInit = enabled; }
  int AddTokenListener(TokenListener listener) override;
  void RemoveTokenListener(int id) override { listeners_.erase(id); }
  Future<bool> RequestNotificationPermission() override;
  void LogEvent(std::string_view name,
                const std::vector<std::pair<std::string, std::string>>& parameters) override;
  // Calls every token listener now.
  void EmitToken(const std::string& token);
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::map<int, TokenListener> listeners_;
  int nextId_ = 1;
};

class RecordingStoreUpdate : public StoreUpdateService {
 public:
  // What the store answers; absent: the request fails.
  std::optional<AppUpdateInfo> info = AppUpdateInfo{};
  int infoRequests = 0;
  std::vector<AppUpdateInfo> immediateUpdates;
  Future<std::optional<AppUpdateInfo>> RequestUpdateInfo() override;
  Future<bool> StartImmediateUpdate(const AppUpdateInfo& info) override;
};

// Opens nothing: records what was asked, and shows addresses or ends the window only when the
// test says so (Show, EndByPlayer), on the test's own stack as the main loop would.
class RecordingWebView : public WebView {
 public:
  bool available = true;
  // Accepted and refused addresses, in call order.
  std::vector<std::string> opened, refused;
  int raises = 0, closes = 0;
  std::vector<std::string> presses, snapshots;

  bool Available() override { return available; }
  bool Open(std::string_view url, WebViewListener listener,
            std::weak_ptr<LifeToken> owner = {}) override;
  bool IsOpen() const override { return open_; }
  bool Raise() override;
  void Close() override;
  bool Press(std::string_view elementId) override;
  bool Snapshot(const std::string& pngPath) override;

  // The page shows URL (no effect when no window is open or its owner is gone).
  void Show(const std::string& url);
  // The player closes the window.
  void EndByPlayer();

 private:
  bool Live() const { return open_ && (!hasOwner_ || !owner_.expired()); }
  bool open_ = false;
  WebViewListener listener_;
  std::weak_ptr<LifeToken> owner_;
  bool hasOwner_ = false;
};

class RecordingPlatform {
 public:
  RecordingPlatform();
  ~RecordingPlatform();
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  // Owned by the platform holder while this scope lives.
  RecordingBrowser* browser;
  RecordingClipboard* clipboard;
  RecordingShareSheet* share;
  RecordingVibration* vibration;
  RecordingScreenAwake* screenAwake;
  RecordingPermissions* permissions;
  RecordingReachability* reachability;
  RecordingPushMessaging* push;
  RecordingStoreUpdate* storeUpdate;
  RecordingWebView* webView;

 private:
  std::unique_ptr<Browser> prevBrowser_;
  std::unique_ptr<Clipboard> prevClipboard_;
  std::unique_ptr<ShareSheet> prevShare_;
  std::unique_ptr<Vibration> prevVibration_;
  std::unique_ptr<ScreenAwake> prevScreenAwake_;
  std::unique_ptr<Permissions> prevPermissions_;
  std::unique_ptr<Reachability> prevReachability_;
  std::unique_ptr<PushMessaging> prevPush_;
  std::unique_ptr<StoreUpdateService> prevStoreUpdate_;
  std::unique_ptr<WebView> prevWebView_;
};

}  // namespace kivo
