#pragma once
// Runtime permissions ("android.permission.POST_NOTIFICATIONS"). The desktop grants all.
#include <string_view>

#include "engine/runtime/task.h"

namespace kivo {

class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual bool IsGranted(std::string_view permission) = 0;
  // Asks the player; the answer arrives on the main loop (true: granted).
  virtual Future<bool> Request(std::string_view permission) = 0;
};

class DesktopPermissions : public Permissions {
 public:
  bool IsGranted(std::string_view) override { return true; }
  Future<bool> Request(std::string_view) override;
};

}  // namespace kivo
