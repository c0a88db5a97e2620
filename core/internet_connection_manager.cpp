#include "core/internet_connection_manager.h"

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(InternetConnectionManager)

std::string InternetConnectionManager::DidLoadLayout() {
  if (loadingPanel.Empty()) return "loadingPanel: a template is required (\"@prefab:LoadingPanel\")";
  return {};
}

void InternetConnectionManager::Awake() { ClaimInstance(); }

}  // namespace kivo
