#pragma once
// Whether the backend can be reached now. The desktop probes the backend's host with a short
// TCP connect on a thread of its own, so a check on the main loop never waits: it reads the
// last probe's result. The test stand-in (RecordingReachability) answers what the test says.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kivo {

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool IsReachable() = 0;
};

class AlwaysReachable : public Reachability {
 public:
  bool IsReachable() override { return true; }
};

// Connects to HOST:PORT every PERIOD seconds (each attempt bounded by TIMEOUT seconds) and
// keeps the outcome. Reachable until the first probe says otherwise.
class TcpReachability : public Reachability {
 public:
  TcpReachability(std::string host, int port, double periodSeconds = 2, double timeoutSeconds = 1);
  ~TcpReachability() override;
  TcpReachability(const TcpReachability&) = delete;
  TcpReachability& operator=(const TcpReachability&) = delete;
  bool IsReachable() override { return reachable_.load(); }
  // The host and port of an "http://host:port/..." or "https://host/..." address; false when
  // the address names no host.
  static bool HostPortOf(const std::string& url, std::string& host, int& port);
  // One blocking connect attempt.
  static bool Probe(const std::string& host, int port, double timeoutSeconds);

 private:
  void Run();
  std::string host_;
  int port_;
  double period_;
  double timeout_;
  std::atomic<bool> reachable_{true};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kivo
