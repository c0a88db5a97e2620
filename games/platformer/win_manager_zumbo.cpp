#include "games/platformer/win_manager_zumbo.h"

#include <string>

#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "games/platformer/score_manager_zumbo.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(WinManagerZumbo)

std::string WinManagerZumbo::DidLoadLayout() {
  if (!myScoreManager) return "WinManagerZumbo needs its myScoreManager";
  return {};
}

void WinManagerZumbo::Start() {
  if (LocalStore* store = LocalStore::Current())
    endSessionSceneName = store->GetString(keys::kEndSessionSceneName);
}

void WinManagerZumbo::Won() {
  if (ended_) return;
  ended_ = true;
  StartTask(EndRun());
}

Task<> WinManagerZumbo::EndRun() {
  if (auto* sm = ZumboSoundManager::Get()) sm->StopSlideSFX();
  showEndSession = true;
  if (LoadingScreen) LoadingScreen->SetActive(true);
  LocalStore* store = LocalStore::Current();
  if (store && myScoreManager) {
    store->SetInt(keys::kYoyoCollected, myScoreManager->coinCount);
    store->SetInt(keys::kGemsCollected, myScoreManager->gemCount);
    store->SetString(keys::kMeterCount, std::to_string(myScoreManager->meterCount));
    store->Save();
  }
  co_await NextFrame{};
  world().time().timeScale = 1;
  // A run opened directly (a script, a test) may have had its lobby stored after it started.
  if (endSessionSceneName.empty() && store)
    endSessionSceneName = store->GetString(keys::kEndSessionSceneName);
  if (endSessionSceneName.empty()) {
    log::Error("WinManagerZumbo: no endSessionSceneName stored; the run has no lobby to return to");
    co_return;
  }
  world().LoadScene(endSessionSceneName);
}

}  // namespace kivo::zumbo
