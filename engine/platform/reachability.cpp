/*
 * Keeps a background thread that tries a TCP connect, stores the outcome in an atomic flag and
 * sleeps for the period, so readers never block. The mutex and condition variable serve only to
 * stop the thread.
 */
#include "engine/platform/reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kivo {

TcpReachability::TcpReachability(std::string host, int port, double periodSeconds,
                                 double timeoutSeconds)
    : host_(std::move(host)), port_(port), period_(periodSeconds), timeout_(timeoutSeconds) {
  // Started in the body, once the members Run uses are initialised.
  thread_ = std::thread([this] { Run(); });
}

TcpReachability::~TcpReachability() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the worker's check
    // of it and its sleep. The join still waits for a probe in progress.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TcpReachability::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    // The probe runs unlocked, so the destructor can set the flag meanwhile.
    lock.unlock();
    reachable_.store(Probe(host_, port_, timeout_));
    lock.lock();
    wake_.wait_for(lock, std::chrono::duration<double>(period_), [this] { return stop_; });
  }
}

bool TcpReachability::HostPortOf(const std::string& url, std::string& host, int& port) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  bool tls = url.compare(0, scheme, "https") == 0;
  size_t start = scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority =
      url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  port = tls ? 443 : 80;
  // Brackets hold an IPv6 address, whose own colons must not be taken for the port's: "[::1]:8080"
  // gives "::1" and 8080.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':')
      port = std::atoi(authority.c_str() + close + 2);
  } else {
    size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    if (colon != std::string::npos) port = std::atoi(authority.c_str() + colon + 1);
  }
  // A port without digits parses as 0 and is refused here.
  return !host.empty() && port > 0 && port < 65536;
}

bool TcpReachability::Probe(const std::string& host, int port, double timeoutSeconds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
  bool ok = false;
  // Tries the resolved addresses in turn until one connects, each with its own timeout.
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int r = connect(fd, a->ai_addr, a->ai_addrlen);
    if (r == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(timeoutSeconds * 1000)) == 1) {
        // Writable only means the attempt has ended; SO_ERROR tells whether it connected or was
        // refused.
        int err = 0;
        socklen_t len = sizeof err;
        ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      }
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

}  // namespace kivo
