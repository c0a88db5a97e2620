#include "engine/platform/recording_platform.h"

#include <algorithm>

namespace kivo {

namespace {
template <class T>
Future<T> Ready(T value) {
  FutureSource<T> s;
  s.Resolve(std::move(value));
  return s.GetFuture();
}
}  // namespace

bool RecordingBrowser::Open(std::string_view url) {
  bool ok = IsWebAddress(url);
  (ok ? opened : refused).emplace_back(url);
  return ok;
}

void RecordingClipboard::SetText(std::string_view t) {
  text = std::string(t);
  copies.push_back(text);
}

void RecordingShareSheet::ShareText(std::string_view subject, std::string_view text,
                                    std::string_view mimeType) {
  shares.push_back({std::string(subject), std::string(text), std::string(mimeType)});
}

bool RecordingPermissions::IsGranted(std::string_view permission) {
  return grantAll || granted.count(std::string(permission)) != 0;
}

Future<bool> RecordingPermissions::Request(std::string_view permission) {
  requested.emplace_back(permission);
  pending_.emplace_back(std::string(permission), FutureSource<bool>());
  return pending_.back().second.GetFuture();
}

void RecordingPermissions::Answer(std::string_view permission, bool grant) {
  if (grant) granted.emplace(permission);
  for (auto& [name, source] : pending_)
    if (name == permission) source.Resolve(grant);
  std::erase_if(pending_, [](auto& p) { return p.second.Resolved(); });
}

Future<PushAvailability> RecordingPushMessaging::CheckDependencies() {
  return Ready(availability);
}

int RecordingPushMessaging::AddTokenListener(TokenListener listener) {
  listeners_[nextId_] = std::move(listener);
  return nextId_++;
}

Future<bool> RecordingPushMessaging::RequestNotificationPermission() {
  ++permissionRequests;
  return Ready(true);
}

void RecordingPushMessaging::LogEvent(
    std::string_view name, const std::vector<std::pair<std::string, std::string>>& parameters) {
  events.push_back({std::string(name), parameters});
}

void RecordingPushMessaging::EmitToken(const std::string& token) {
  auto listeners = listeners_;
  for (auto& [id, l] : listeners) l(token);
}

Future<std::optional<AppUpdateInfo>> RecordingStoreUpdate::RequestUpdateInfo() {
  ++infoRequests;
  return Ready(info);
}

Future<bool> RecordingStoreUpdate::StartImmediateUpdate(const AppUpdateInfo& update) {
  immediateUpdates.push_back(update);
  return Ready(false);
}

RecordingPlatform::RecordingPlatform() {
  auto put = [](auto*& raw, auto& prev, auto made) {
    raw = made.get();
    prev = Platform::Set(std::move(made));
  };
  put(browser, prevBrowser_, std::make_unique<RecordingBrowser>());
  put(clipboard, prevClipboard_, std::make_unique<RecordingClipboard>());
  put(share, prevShare_, std::make_unique<RecordingShareSheet>());
  put(vibration, prevVibration_, std::make_unique<RecordingVibration>());
  put(permissions, prevPermissions_, std::make_unique<RecordingPermissions>());
  put(reachability, prevReachability_, std::make_unique<RecordingReachability>());
  put(push, prevPush_, std::make_unique<RecordingPushMessaging>());
  put(storeUpdate, prevStoreUpdate_, std::make_unique<RecordingStoreUpdate>());
}

RecordingPlatform::~RecordingPlatform() {
  Platform::Set(std::move(prevBrowser_));
  Platform::Set(std::move(prevClipboard_));
  Platform::Set(std::move(prevShare_));
  Platform::Set(std::move(prevVibration_));
  Platform::Set(std::move(prevPermissions_));
  Platform::Set(std::move(prevReachability_));
  Platform::Set(std::move(prevPush_));
  Platform::Set(std::move(prevStoreUpdate_));
}

}  // namespace kivo
