#pragma once
// The system's share function for a text. The desktop has none: the text goes to the
// clipboard and the log says a share was asked for (not what was shared).
#include <string_view>

namespace kivo {

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void ShareText(std::string_view subject, std::string_view text,
                         std::string_view mimeType = "text/plain") = 0;
};

class DesktopShareSheet : public ShareSheet {
 public:
  void ShareText(std::string_view subject, std::string_view text,
                 std::string_view mimeType = "text/plain") override;
};

}  // namespace kivo
