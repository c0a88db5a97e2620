#pragma once
// The current platform services. The desktop implementations are made on first use; tests
// replace them (RecordingPlatform in recording_platform.h does it for all at once).
//
//   Platform::browser().Open("https://example.org/terms");
//   Platform::clipboard().SetText(code);
#include <filesystem>
#include <memory>

#include "engine/platform/browser.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/permissions.h"
#include "engine/platform/push_messaging.h"
#include "engine/platform/reachability.h"
#include "engine/platform/screen_awake.h"
#include "engine/platform/share_sheet.h"
#include "engine/platform/store_update.h"
#include "engine/platform/vibration.h"
#include "engine/platform/web_view.h"

namespace kivo {

class Platform {
 public:
  static Browser& browser();
  static Clipboard& clipboard();
  static ShareSheet& share();
  static Vibration& vibration();
  static ScreenAwake& screenAwake();
  static Permissions& permissions();
  static Reachability& reachability();
  static PushMessaging& push();
  static StoreUpdateService& storeUpdate();
  static WebView& webView();

  // The data folder, where the desktop stand-ins keep their files; set once at start, before
  // push() is first used.
  static void SetDataDir(std::filesystem::path dir);
  static const std::filesystem::path& dataDir();

  // Each puts an implementation in place and gives back the one it replaces (null when the
  // desktop one had not been made yet).
  static std::unique_ptr<Browser> Set(std::unique_ptr<Browser> v);
  static std::unique_ptr<Clipboard> Set(std::unique_ptr<Clipboard> v);
  static std::unique_ptr<ShareSheet> Set(std::unique_ptr<ShareSheet> v);
  static std::unique_ptr<Vibration> Set(std::unique_ptr<Vibration> v);
  static std::unique_ptr<ScreenAwake> Set(std::unique_ptr<ScreenAwake> v);
  static std::unique_ptr<Permissions> Set(std::unique_ptr<Permissions> v);
  static std::unique_ptr<Reachability> Set(std::unique_ptr<Reachability> v);
  static std::unique_ptr<PushMessaging> Set(std::unique_ptr<PushMessaging> v);
  static std::unique_ptr<StoreUpdateService> Set(std::unique_ptr<StoreUpdateService> v);
  static std::unique_ptr<WebView> Set(std::unique_ptr<WebView> v);
};

}  // namespace kivo
