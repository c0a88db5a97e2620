#pragma once
// Limits on the connections of the HTTP layer: how many one peer address holds at once, and
// how long a connection may take to deliver a request. A connection over its time is shut
// down by a watchdog thread, which wakes the worker blocked on it.
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kivo::server {

class ConnectionGate {
 public:
  using Clock = std::chrono::steady_clock;
  struct Connection {
    int watch = -1;  // a duplicate of the socket, ours to shut down until Close
    Clock::time_point deadline{};
    bool armed = false;
  };

  ConnectionGate(int maxPerPeer, int requestSeconds, int idleSeconds);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // Counts a connection of `peer`; false (not counted) when the peer holds its maximum.
  bool Admit(const std::string& peer);
  void Leave(const std::string& peer);

  // Watches a socket; the connection must deliver its first request in time.
  Connection* Open(int socket);
  void Close(Connection* connection);

  // The connection served by the calling worker thread (none outside a worker).
  static Connection*& Current();
  // Phases of one request on the current connection: it was read whole (the handler runs
  // untimed), its answer is being written, its answer went out (the next request may come,
  // after an idle wait).
  void RequestRead();
  void Answering();
  void Answered();

  // Shuts every watched connection down (server stop).
  void ShutdownAll();

 private:
  void Arm(Clock::duration within);
  void Disarm();
  void Watch();

  const int maxPerPeer_;
  const Clock::duration request_;
  const Clock::duration idle_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, int> perPeer_;
  std::list<Connection> connections_;
  std::thread watchdog_;
};

}  // namespace kivo::server
