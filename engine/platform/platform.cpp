/*
 * Hands out one shared instance of each platform service from a single table. A getter fills its
 * slot with the default implementation when it finds it empty, and the matching Set swaps the
 * slot, so a replacement put in early keeps the default from being made. Push messaging also takes
 * the data folder from this table when it is made. No lock guards the slots, so callers on several
 * threads have to order their calls themselves.
 */
#include "engine/platform/platform.h"

namespace kivo {

namespace {

struct Services {
  std::unique_ptr<Browser> browser;
  std::unique_ptr<Clipboard> clipboard;
  std::unique_ptr<ShareSheet> share;
  std::unique_ptr<Vibration> vibration;
  std::unique_ptr<ScreenAwake> screenAwake;
  std::unique_ptr<Permissions> permissions;
  std::unique_ptr<Reachability> reachability;
  std::unique_ptr<PushMessaging> push;
  std::unique_ptr<StoreUpdateService> storeUpdate;
  std::unique_ptr<WebView> webView;
  std::filesystem::path dataDir;
};

// Built on the first call, so code running during static initialisation can already use it.
Services& S() {
  static Services services;
  return services;
}

// MAKE runs only while the slot is empty. The reference stays good until a Set takes the object
// out and its new owner destroys it.
template <class T, class Make>
T& Get(std::unique_ptr<T>& slot, Make make) {
  if (!slot) slot = make();
  return *slot;
}

// After the swap V holds the previous service, and ownership of it goes back to the caller.
// Swapping in null empties the slot, so the next getter makes the default again.
template <class T>
std::unique_ptr<T> Swap(std::unique_ptr<T>& slot, std::unique_ptr<T> v) {
  std::swap(slot, v);
  return v;
}

}  // namespace

Browser& Platform::browser() {
  return Get(S().browser, [] { return std::make_unique<DesktopBrowser>(); });
}
Clipboard& Platform::clipboard() {
  return Get(S().clipboard, [] { return std::make_unique<DesktopClipboard>(); });
}
ShareSheet& Platform::share() {
  return Get(S().share, [] { return std::make_unique<DesktopShareSheet>(); });
}
Vibration& Platform::vibration() {
  return Get(S().vibration, [] { return std::make_unique<DesktopVibration>(); });
}
ScreenAwake& Platform::screenAwake() {
  return Get(S().screenAwake, [] { return std::make_unique<DesktopScreenAwake>(); });
}
Permissions& Platform::permissions() {
  return Get(S().permissions, [] { return std::make_unique<DesktopPermissions>(); });
}
Reachability& Platform::reachability() {
  return Get(S().reachability, [] { return std::make_unique<AlwaysReachable>(); });
}
// The folder is copied into the service here, so a later SetDataDir does not reach a service
// already made.
PushMessaging& Platform::push() {
  return Get(S().push, [] { return std::make_unique<StandInPushMessaging>(S().dataDir); });
}
StoreUpdateService& Platform::storeUpdate() {
  return Get(S().storeUpdate, [] { return std::make_unique<NoStoreUpdates>(); });
}

WebView& Platform::webView() {
  return Get(S().webView, [] { return std::make_unique<ProgramWebView>(); });
}

void Platform::SetDataDir(std::filesystem::path dir) {
  S().dataDir = std::move(dir);
}
const std::filesystem::path& Platform::dataDir() {
  return S().dataDir;
}

// The pointer's type picks the overload, so clearing a slot takes a typed null: a bare nullptr
// fits all of them and does not compile.
std::unique_ptr<Browser> Platform::Set(std::unique_ptr<Browser> v) {
  return Swap(S().browser, std::move(v));
}
std::unique_ptr<Clipboard> Platform::Set(std::unique_ptr<Clipboard> v) {
  return Swap(S().clipboard, std::move(v));
}
std::unique_ptr<ShareSheet> Platform::Set(std::unique_ptr<ShareSheet> v) {
  return Swap(S().share, std::move(v));
}
std::unique_ptr<Vibration> Platform::Set(std::unique_ptr<Vibration> v) {
  return Swap(S().vibration, std::move(v));
}
std::unique_ptr<ScreenAwake> Platform::Set(std::unique_ptr<ScreenAwake> v) {
  return Swap(S().screenAwake, std::move(v));
}
std::unique_ptr<Permissions> Platform::Set(std::unique_ptr<Permissions> v) {
  return Swap(S().permissions, std::move(v));
}
std::unique_ptr<Reachability> Platform::Set(std::unique_ptr<Reachability> v) {
  return Swap(S().reachability, std::move(v));
}
std::unique_ptr<PushMessaging> Platform::Set(std::unique_ptr<PushMessaging> v) {
  return Swap(S().push, std::move(v));
}
std::unique_ptr<StoreUpdateService> Platform::Set(std::unique_ptr<StoreUpdateService> v) {
  return Swap(S().storeUpdate, std::move(v));
}
std::unique_ptr<WebView> Platform::Set(std::unique_ptr<WebView> v) {
  return Swap(S().webView, std::move(v));
}

}  // namespace kivo
