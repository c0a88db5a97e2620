/*
 * Answers with futures that are already resolved: a present but default AppUpdateInfo, whose
 * updateAvailable is false, and false for a start.
 */
#include "engine/platform/store_update.h"

namespace kivo {

Future<std::optional<AppUpdateInfo>> NoStoreUpdates::RequestUpdateInfo() {
  FutureSource<std::optional<AppUpdateInfo>> answer;
  answer.Resolve(AppUpdateInfo{});
  return answer.GetFuture();
}

Future<bool> NoStoreUpdates::StartImmediateUpdate(const AppUpdateInfo&) {
  FutureSource<bool> answer;
  answer.Resolve(false);
  return answer.GetFuture();
}

}  // namespace kivo
