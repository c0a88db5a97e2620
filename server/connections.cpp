#include "server/connections.h"

#include <sys/socket.h>
#include <unistd.h>

namespace kivo::server {

ConnectionGate::ConnectionGate(int maxPerPeer, int requestSeconds, int idleSeconds)
    : maxPerPeer_(maxPerPeer),
      request_(std::chrono::seconds(requestSeconds)),
      idle_(std::chrono::seconds(idleSeconds)),
      watchdog_([this] { Watch(); }) {}

ConnectionGate::~ConnectionGate() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
  for (Connection& c : connections_) ::close(c.watch);
}

bool ConnectionGate::Admit(const std::string& peer) {
  std::lock_guard lock(mutex_);
  int& count = perPeer_[peer];
  if (count >= maxPerPeer_) {
    if (count == 0) perPeer_.erase(peer);
    return false;
  }
  ++count;
  return true;
}

void ConnectionGate::Leave(const std::string& peer) {
  std::lock_guard lock(mutex_);
  auto it = perPeer_.find(peer);
  if (it != perPeer_.end() && --it->second <= 0) perPeer_.erase(it);
}

ConnectionGate::Connection*& ConnectionGate::Current() {
  thread_local Connection* current = nullptr;
  return current;
}

ConnectionGate::Connection* ConnectionGate::Open(int socket) {
  std::lock_guard lock(mutex_);
  // The duplicate keeps the socket's number ours: the library closes its own descriptor when
  // the connection ends, and a shutdown can never reach a newer socket of the same number.
  Connection& c = connections_.emplace_back();
  c.watch = ::dup(socket);
  c.deadline = Clock::now() + idle_ + request_;
  c.armed = c.watch >= 0;
  return &c;
}

void ConnectionGate::Close(Connection* connection) {
  std::lock_guard lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (&*it != connection) continue;
    if (it->watch >= 0) ::close(it->watch);
    connections_.erase(it);
    return;
  }
}

void ConnectionGate::Arm(Clock::duration within) {
  Connection* c = Current();
  if (!c) return;
  std::lock_guard lock(mutex_);
  c->deadline = Clock::now() + within;
  c->armed = c->watch >= 0;
}

void ConnectionGate::Disarm() {
  Connection* c = Current();
  if (!c) return;
  std::lock_guard lock(mutex_);
  c->armed = false;
}

void ConnectionGate::RequestRead() {
  Disarm();
}
void ConnectionGate::Answering() {
  Arm(request_);
}
// The next request may start only after an idle wait, which the library bounds with its
// keep-alive time: it gets that wait plus the request time.
void ConnectionGate::Answered() {
  Arm(idle_ + request_);
}

void ConnectionGate::ShutdownAll() {
  std::lock_guard lock(mutex_);
  for (Connection& c : connections_) {
    if (c.watch >= 0) ::shutdown(c.watch, SHUT_RDWR);
    c.armed = false;
  }
}

void ConnectionGate::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(100));
    auto now = Clock::now();
    for (Connection& c : connections_) {
      if (!c.armed || c.deadline > now) continue;
      ::shutdown(c.watch, SHUT_RDWR);
      c.armed = false;
    }
  }
}

}  // namespace kivo::server
