/*
 * Stands in for a push service with a device token that is read from a file, or generated and
 * written there, and then held in memory. Adding a listener fetches that token and delivers it
 * once, through the main loop when a world runs. Availability and permission requests are answered
 * at once with yes, and analytics events become log lines.
 */
#include "engine/platform/push_messaging.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace fs = std::filesystem;

namespace {

// Accepts exactly what NewToken produces, so a cut or edited file is replaced rather than used.
bool LooksLikeToken(const std::string& t) {
  return t.size() == 64 && std::all_of(t.begin(), t.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Each of the 32 random bytes gives two hex digits, high half first (0xa7 becomes "a7"), 64
// characters in all.
std::string NewToken() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 32; ++i) {
    unsigned byte = rd() & 0xff;
    t += kHex[byte >> 4];
    t += kHex[byte & 0xf];
  }
  return t;
}

// Hands work to the main loop when a world runs, at once otherwise.
void OnMainLoop(std::function<void()> fn) {
  if (World* w = World::Current())
    w->Post(std::move(fn));
  else
    fn();
}

}  // namespace

StandInPushMessaging::StandInPushMessaging(fs::path dataDir) : dataDir_(std::move(dataDir)) {}

const std::string& StandInPushMessaging::DeviceToken() {
  if (!token_.empty()) return token_;
  if (dataDir_.empty()) {
    token_ = NewToken();
    log::Warning("Push stand-in: no data folder, the device token lasts for this run");
    return token_;
  }
  fs::path file = dataDir_ / kTokenFile;
  {
    std::ifstream in(file);
    std::string stored;
    if (in && std::getline(in, stored) && LooksLikeToken(stored)) return token_ = stored;
  }
  token_ = NewToken();
  // The error is dropped because a folder that could not be made shows up as a failed open below.
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A short write counts as not saved. The token still serves this run, but the next run will
  // reject the partial file and make another.
  bool saved =
      fd >= 0 && ::write(fd, token_.data(), token_.size()) == static_cast<ssize_t>(token_.size());
  if (fd >= 0) ::close(fd);
  if (!saved) log::Warning("Push stand-in: cannot keep the device token in " + file.string());
  return token_;
}

Future<PushAvailability> StandInPushMessaging::CheckDependencies() {
  FutureSource<PushAvailability> answer;
  answer.Resolve({true, "Available"});
  return answer.GetFuture();
}

// The listener is stored before delivery is queued, because without a world the delivery runs
// inside this call, before the caller has the id. Ids count up and are not reused, so a late
// delivery cannot reach a different listener.
int StandInPushMessaging::AddTokenListener(TokenListener listener) {
  int id = nextId_++;
  (*listeners_)[id] = std::move(listener);
  std::string token = DeviceToken();
  std::weak_ptr<std::map<int, TokenListener>> weak = listeners_;
  OnMainLoop([weak, id, token] {
    // The listener may have gone before the main loop came round.
    auto listeners = weak.lock();
    if (!listeners) return;
    if (auto it = listeners->find(id); it != listeners->end()) {
      // Called through a copy, so a listener that removes itself does not destroy the function
      // while it runs.
      TokenListener call = it->second;
      call(token);
    }
  });
  return id;
}

void StandInPushMessaging::RemoveTokenListener(int id) {
  listeners_->erase(id);
}

Future<bool> StandInPushMessaging::RequestNotificationPermission() {
  FutureSource<bool> answer;
  answer.Resolve(true);
  return answer.GetFuture();
}

void StandInPushMessaging::LogEvent(
    std::string_view name, const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string line = "Analytics event \"" + std::string(name) + "\"";
  for (auto& [k, v] : parameters) line += " " + k + "=" + v;
  log::Info(line);
}

}  // namespace kivo
