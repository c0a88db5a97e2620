/*
 * Counts a label up to a target over one second of game time. OnEnable reads the target from the
 * local store and blanks the label, then startCount lets Update advance. Counting needs both start
 * and startCountbool, and reaching the target or skipping clears both.
 */
#include "games/platformer/zumbo_number_increment.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/label.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(zumboNumberIncrement)

std::string zumboNumberIncrement::DidLoadLayout() {
  if (!scoreText) return "zumboNumberIncrement needs its scoreText";
  if (prefsKey.empty()) return "zumboNumberIncrement needs its prefsKey";
  return {};
}

void zumboNumberIncrement::OnEnable() {
  LocalStore* store = LocalStore::Current();
  targetScore = 0;
  if (store) {
    if (isString) {
      const std::string text = store->GetString(prefsKey);
      int value = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole text must be a number that fits an int: "120" is taken, while "12a" or an empty
      // string leaves the target at 0.
      if (ec == std::errc() && p == text.data() + text.size()) targetScore = value;
    } else if (prefsKey == keys::kCurrentScore.name && !store->HasKey(keys::kCurrentScore)) {
      // A run that beat the best leaves no current score: the best is the run's score.
      targetScore = store->GetInt(keys::kHighScore);
    } else {
      targetScore = store->GetInt(prefsKey);
    }
  }
  log::Info("Target score is " + std::to_string(targetScore));
  if (scoreText) scoreText->SetText("");
}

void zumboNumberIncrement::startCount() {
  startCountbool = true;
  if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFXPlayer("Score-Calculation-Sound-Effect-_3");
}

void zumboNumberIncrement::Update() {
  if (!startCountbool || !start) return;
  timer += world().time().deltaTime;
  // The factor is capped at 1 so a long frame cannot overshoot. A target of 50 shows 25 after half
  // a second.
  scores = static_cast<int>(std::floor(static_cast<float>(targetScore) * std::min(timer, 1.0f)));
  if (scoreText) scoreText->SetText(anotherText + std::to_string(scores));
  if (scores >= targetScore) {
    start = false;
    startCountbool = false;
  }
}

void zumboNumberIncrement::SkipAnimation() {
  startCountbool = false;
  start = false;
  scores = targetScore;
  if (scoreText) scoreText->SetText(anotherText + std::to_string(targetScore));
}

// Rewinds the counter and sets start again, but does not set startCountbool: unless that is
// already true, startCount must follow.
void zumboNumberIncrement::setValues(int target, std::string text) {
  anotherText = std::move(text);
  targetScore = target;
  scores = 0;
  timer = 0;
  start = true;
}

}  // namespace kivo::zumbo
