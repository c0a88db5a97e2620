#include "games/platformer/score_manager_zumbo.h"

#include <string>

#include "core/store_keys.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/label.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(UiManagerZumbo)
KIVO_REGISTER_COMPONENT(ScoreManagerZumbo)

void ScoreManagerZumbo::Start() {
  myScore = 0;
  LocalStore* store = LocalStore::Current();
  oldScore = store ? store->GetInt(keys::kHighScore) : 0;
  if (store) store->SetInt(keys::kCurrentScore, 0);
}

void ScoreManagerZumbo::AddCoin(int value) {
  coinCount += value;
  myScore += kCoinPoints * value;
  if (myUiManager && myUiManager->coinText)
    myUiManager->coinText->SetText(std::to_string(coinCount));
  CheckScore();
}

void ScoreManagerZumbo::AddGem(int value) {
  gemCount += value;
  myScore += kGemPoints * value;
  if (myUiManager && myUiManager->gemText) myUiManager->gemText->SetText(std::to_string(gemCount));
  CheckScore();
}

void ScoreManagerZumbo::SetScore(int meters) {
  if (meterCount < meters) {
    myScore += 1;
    CheckScore();
  }
  meterCount = meters;
}

void ScoreManagerZumbo::CheckScore() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  if (myScore > oldScore) {
    store->SetInt(keys::kHighScore, myScore);
    store->DeleteKey(keys::kCurrentScore);
  } else {
    store->SetInt(keys::kCurrentScore, myScore);
  }
}

}  // namespace kivo::zumbo
