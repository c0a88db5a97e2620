#include "core/on_boarding_manager.h"

#include "core/store_keys.h"
#include "core/ui_manager.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(OnBoardingManager)

void OnBoardingManager::Start() {
  LocalStore* store = LocalStore::Current();
  if (!store || store->GetInt(keys::kFirstTimeUser) != 1) return;
  // The screen's own manager may have handed its role to the run's single one.
  UiManager* ui = myUiManager ? myUiManager.Get() : UiManager::instance;
  if (!ui) return;
  if (ui->onBoardingContainer) ui->onBoardingContainer->SetActive(false);
  if (ui->loginContainer) ui->loginContainer->SetActive(true);
}

void OnBoardingManager::SetFirstTimeUser() {
  if (LocalStore* store = LocalStore::Current()) store->SetInt(keys::kFirstTimeUser, 1);
}

}  // namespace kivo
