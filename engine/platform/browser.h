#pragma once
// Opening a web address in the system's browser. Only http and https addresses open.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/web_address.h"

namespace kivo {

class Browser {
 public:
  virtual ~Browser() = default;
  // False (logged) when the address is refused or no browser starts.
  virtual bool Open(std::string_view url) = 0;
};

// Starts the desktop's opener (xdg-open) with the address as its one argument, straight
// through posix_spawn: no shell ever reads the address.
class DesktopBrowser : public Browser {
 public:
  explicit DesktopBrowser(std::string program = "xdg-open") : program_(std::move(program)) {}
  ~DesktopBrowser() override;
  bool Open(std::string_view url) override;
  // Waits for every opener started so far (tests and shutdown).
  void WaitForChildren();

 private:
  void ReapFinished();
  std::string program_;
  std::vector<pid_t> children_;
};

}  // namespace kivo
