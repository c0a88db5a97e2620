#pragma once
// The app store's in-app update service. The desktop build is not installed from a store:
// it always reports that no update is available.
#include <optional>
#include <string>

#include "engine/runtime/task.h"

namespace kivo {

struct AppUpdateInfo {
  bool updateAvailable = false;
  std::string availableVersion;
};

class StoreUpdateService {
 public:
  virtual ~StoreUpdateService() = default;
  // Absent when the store could not be asked.
  virtual Future<std::optional<AppUpdateInfo>> RequestUpdateInfo() = 0;
  // True when the update ran (the app restarts after a real one).
  virtual Future<bool> StartImmediateUpdate(const AppUpdateInfo& info) = 0;
};

class NoStoreUpdates : public StoreUpdateService {
 public:
  Future<std::optional<AppUpdateInfo>> RequestUpdateInfo() override;
  Future<bool> StartImmediateUpdate(const AppUpdateInfo& info) override;
};

}  // namespace kivo
