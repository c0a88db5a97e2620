/*
 * Ties each busy channel to the lifetime of one shared State: building it inserts the name into a
 * process-wide set, destroying it erases the name.
 */
#include "core/request_guard.h"

#include <set>

#include "engine/runtime/log.h"

namespace kivo {

namespace {

std::set<std::string, std::less<>>& BusyChannels() {
  static std::set<std::string, std::less<>> channels;
  return channels;
}

}  // namespace

struct RequestGuard::Hold::State {
  std::string channel;
  explicit State(std::string_view c) : channel(c) { BusyChannels().insert(channel); }
  ~State() { BusyChannels().erase(channel); }
  // A copied State would erase the channel in its own destructor while the first was still alive;
  // copies of Hold share the pointer instead.
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

const std::string& RequestGuard::Hold::channel() const {
  return state_->channel;
}

std::optional<RequestGuard::Hold> RequestGuard::TryTake(std::string_view channel) {
  if (Busy(channel)) {
    log::Info("A " + std::string(channel) + " request is already waiting for its answer.");
    return std::nullopt;
  }
  return Hold(std::make_shared<Hold::State>(channel));
}

bool RequestGuard::Busy(std::string_view channel) {
  return BusyChannels().contains(channel);
}

}  // namespace kivo
