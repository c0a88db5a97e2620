#pragma once
// The system clipboard: SDL's while a video subsystem is up, else one kept in the process
// (headless runs and tests), so copy then paste works everywhere.
#include <string>
#include <string_view>

namespace kivo {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(std::string_view text) = 0;
  virtual std::string GetText() = 0;
};

class DesktopClipboard : public Clipboard {
 public:
  void SetText(std::string_view text) override;
  std::string GetText() override;

 private:
  std::string local_;
  bool sdlHolds_ = false;
};

}  // namespace kivo
