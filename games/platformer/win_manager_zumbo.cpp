#include "games/platformer/win_manager_zumbo.h"

#include <string>

#include "core/game_session.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "games/platformer/score_manager_zumbo.h"
#include "games/platformer/zumbo_best.h"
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
  // The best goes through the durable score queue: a failed send or a killed app keeps it
  // for the next pass, and the backend keeps the maximum, so a repeat is harmless.
  const int best = StoredBest(GameSession::RoomId());
  const std::string body = R"({"details": {"highScore": )" + std::to_string(best) + "}}";
  log::Info(body);
  log::Info(GameSession::ReportAddress());
  if (GameSession::QueueReport(body)) {
    // A few seconds at most for the queue to deliver it; the lobby opens either way.
    const double until = world().time().RealtimeSinceStartup() + kReportWaitSeconds;
    co_await WaitUntil{[this, until] {
      return ScoreQueue::Empty() || world().time().RealtimeSinceStartup() >= until;
    }};
    if (ScoreQueue::Empty())
      log::Info("Received data: the score report was delivered");
    else
      log::Info("Error occurred while retrieving data.");
  } else {
    co_await NextFrame{};
  }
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
