/*
 * Asks the platform's store service for update information once, at Start, and awaits each reply
 * in a single task, so the main loop keeps running meanwhile.
 */
#include "core/in_app_update.h"

#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(InAppUpdate)

void InAppUpdate::Start() {
  StartTask(CheckForUpdate());
}

Task<> InAppUpdate::CheckForUpdate() {
  StoreUpdateService& store = Platform::storeUpdate();
  Future<std::optional<AppUpdateInfo>> request = store.RequestUpdateInfo();
  std::optional<AppUpdateInfo> info = co_await request;
  // No information at all leaves the label's text as it was and starts nothing.
  if (!info) co_return;
  if (inAppStatus)
    inAppStatus->SetText(std::string(info->updateAvailable ? kAvailable : kNotAvailable));
  if (!info->updateAvailable) co_return;
  Future<bool> update = store.StartImmediateUpdate(*info);
  bool ran = co_await update;
  if (!ran) log::Warning("The store's update did not run.");
}

}  // namespace kivo
