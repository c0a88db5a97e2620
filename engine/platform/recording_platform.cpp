/*
 * Stores each call's arguments or a count in public fields for a test to inspect, and answers from
 * fields the test sets beforehand. Push and store calls return futures that are already resolved,
 * while permission requests wait in pending_ until Answer. Callbacks run inside EmitToken, Show
 * and EndByPlayer, on the caller's stack. The scope at the end swaps all the doubles in through
 * Platform::Set and puts the earlier services back in its destructor.
 */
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
  // The set is keyed by std::string without a transparent comparator, so the view must become a
  // string for the lookup.
  return grantAll || granted.count(std::string(permission)) != 0;
}

Future<bool> RecordingPermissions::Request(std::string_view permission) {
  requested.emplace_back(permission);
  // Each request gets its own source, even for a permission already granted or already pending.
  pending_.emplace_back(std::string(permission), FutureSource<bool>());
  return pending_.back().second.GetFuture();
}

void RecordingPermissions::Answer(std::string_view permission, bool grant) {
  // Stored before the futures resolve, so IsGranted already agrees when a waiter sees the answer.
  // A refusal leaves an earlier grant in place.
  if (grant) granted.emplace(permission);
  for (auto& [name, source] : pending_)
    if (name == permission) source.Resolve(grant);
  // One answer settles every request of that name: with A, B, A pending, answering A leaves only
  // B.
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
  // Iterates over a copy, so a listener may add or remove listeners while it runs; one removed
  // midway still gets this token.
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

bool RecordingWebView::Open(std::string_view url, WebViewListener listener,
                            std::weak_ptr<LifeToken> owner) {
  // Tested before open_, so a bad address is recorded as refused even while a window is open, and
  // does not count as a raise.
  if (!IsWebAddress(url) || !available) {
    refused.emplace_back(url);
    return false;
  }
  if (open_) {
    ++raises;
    return false;
  }
  opened.emplace_back(url);
  open_ = true;
  listener_ = std::move(listener);
  // Must be read before the move below empties owner. An empty owner counts as expired, which
  // leaves the window live with no owner to watch.
  hasOwner_ = !owner.expired();
  owner_ = std::move(owner);
  return true;
}

bool RecordingWebView::Raise() {
  if (!open_) return false;
  ++raises;
  return true;
}

void RecordingWebView::Close() {
  if (!open_) return;
  ++closes;
  open_ = false;
  // Dropping the listener is what keeps onClosed from running after Close.
  listener_ = {};
}

bool RecordingWebView::Press(std::string_view elementId) {
  if (!open_) return false;
  presses.emplace_back(elementId);
  return true;
}

bool RecordingWebView::Snapshot(const std::string& pngPath) {
  if (!open_) return false;
  snapshots.push_back(pngPath);
  return true;
}

void RecordingWebView::Show(const std::string& url) {
  if (!Live() || !listener_.onAddress) return;
  // A copy, because the callback may call Close, which would destroy the function while it runs.
  auto onAddress = listener_.onAddress;
  onAddress(url);
}

void RecordingWebView::EndByPlayer() {
  if (!open_) return;
  // Read before open_ is cleared, since Live depends on it. The state is reset before onClosed
  // runs, so the callback can open a new window; with the owner gone, the window ends silently.
  bool live = Live();
  auto onClosed = std::move(listener_.onClosed);
  open_ = false;
  listener_ = {};
  if (live && onClosed) onClosed();
}

RecordingPlatform::RecordingPlatform() {
  auto put = [](auto*& raw, auto& prev, auto made) {
    // Taken before the move, which leaves made null.
    raw = made.get();
    prev = Platform::Set(std::move(made));
  };
  put(browser, prevBrowser_, std::make_unique<RecordingBrowser>());
  put(clipboard, prevClipboard_, std::make_unique<RecordingClipboard>());
  put(share, prevShare_, std::make_unique<RecordingShareSheet>());
  put(vibration, prevVibration_, std::make_unique<RecordingVibration>());
  put(screenAwake, prevScreenAwake_, std::make_unique<RecordingScreenAwake>());
  put(permissions, prevPermissions_, std::make_unique<RecordingPermissions>());
  put(reachability, prevReachability_, std::make_unique<RecordingReachability>());
  put(push, prevPush_, std::make_unique<RecordingPushMessaging>());
  put(storeUpdate, prevStoreUpdate_, std::make_unique<RecordingStoreUpdate>());
  put(webView, prevWebView_, std::make_unique<RecordingWebView>());
}

// Nested scopes must end innermost first, or an outer one's doubles would be put back after it has
// gone.
RecordingPlatform::~RecordingPlatform() {
  Platform::Set(std::move(prevBrowser_));
  Platform::Set(std::move(prevClipboard_));
  Platform::Set(std::move(prevShare_));
  Platform::Set(std::move(prevVibration_));
  Platform::Set(std::move(prevScreenAwake_));
  Platform::Set(std::move(prevPermissions_));
  Platform::Set(std::move(prevReachability_));
  Platform::Set(std::move(prevPush_));
  Platform::Set(std::move(prevStoreUpdate_));
  Platform::Set(std::move(prevWebView_));
}

}  // namespace kivo
