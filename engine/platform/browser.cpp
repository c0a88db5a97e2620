/*
 * Starts an opener program for a checked web address and keeps the pid of each child until it has
 * been waited for. Open and the destructor collect finished children without blocking.
 * WaitForChildren blocks until the remaining ones have exited.
 */
#include "engine/platform/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/runtime/log.h"

extern char** environ;

namespace kivo {

DesktopBrowser::~DesktopBrowser() {
  ReapFinished();
}

void DesktopBrowser::ReapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // With WNOHANG, 0 means still running, so only those stay; a reaped pid or an error (-1) drops
    // the entry.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

void DesktopBrowser::WaitForChildren() {
  for (pid_t pid : children_) {
    int status = 0;
    // A signal can interrupt the wait, which then starts again for the same child.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  children_.clear();
}

bool DesktopBrowser::Open(std::string_view url) {
  ReapFinished();
  if (!IsWebAddress(url)) {
    log::Warning("Browser: refused to open an address that is not http or https");
    return false;
  }
  std::string address(url);
  std::vector<char*> argv = {program_.data(), address.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    log::Error("Browser: cannot start " + program_ + ": " + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  // Only the host: a query may carry codes that have no place in a log.
  std::string_view host = url.substr(url.find("//") + 2);
  host = host.substr(0, host.find_first_of("/?#"));
  log::Info("Browser: opening a page on " + std::string(host));
  return true;
}

}  // namespace kivo
