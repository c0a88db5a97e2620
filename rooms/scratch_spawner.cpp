/*
 * Builds the row of scratch cards and replaces it on a refill. Start takes the price and calls
 * SpawnScratchableItems, which draws a prize for each card from the timer's table and hands it to
 * ScratchCard::SetUp. cards_ keeps the spawned objects so that ResetGame can destroy them before
 * it spawns again. DidLoadLayout demands the references that later code uses without a check.
 */
#include "rooms/scratch_spawner.h"

#include "engine/runtime/log.h"
#include "engine/runtime/random.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"
#include "rooms/mini_game_timer.h"
#include "rooms/scratch_card.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ScratchSpawner)

std::string ScratchSpawner::DidLoadLayout() {
  if (scratchableItemTemplate.Empty()) return "scratchableItemTemplate is required";
  if (!content) return "content is required";
  if (!myMiniGameTimer) return "myMiniGameTimer is required";
  if (itemsToSpawn < 1) return "itemsToSpawn must be 1 or more";
  // Covers are indexed by card position, so with 3 cards and 2 covers the third would read past
  // the end. Extra covers are accepted and stay unused.
  if (static_cast<int>(scratchableImages.size()) < itemsToSpawn)
    return "scratchableImages: " + std::to_string(itemsToSpawn) + " cards need as many covers, " +
           std::to_string(scratchableImages.size()) + " given";
  return {};
}

void ScratchSpawner::Start() {
  // The flag is static and outlives a screen, so a card left half scratched would otherwise keep
  // the new cards from starting.
  ScratchCard::isCurrentlyScratching = false;
  if (const MiniGamePrizes* table = myMiniGameTimer->prizes()) costReset = table->refillCost;
  SpawnScratchableItems();
  if (resetButtonCostText) resetButtonCostText->SetText(std::to_string(costReset));
}

void ScratchSpawner::SpawnScratchableItems() {
  const MiniGamePrizes* table = myMiniGameTimer->prizes();
  if (!table) {
    log::Error("ScratchSpawner: no prize table, no cards");
    return;
  }
  RandomStream& random = GameRandom::Shared().Stream(randomStream);
  for (int i = 0; i < itemsToSpawn; ++i) {
    int index = table->Draw(random);
    // A negative index means no prize was drawn, and the row ends with the cards built so far.
    if (index < 0) return;
    const MiniGamePrize& prize = table->prizes[index];
    Object* card = world().layouts().Instantiate(scratchableItemTemplate, content.Get());
    if (!card) continue;
    // Recorded before the component check, so ResetGame removes an object without a ScratchCard as
    // well.
    cards_.emplace_back(card);
    ScratchCard* c = card->GetComponentInChildren<ScratchCard>(true);
    if (!c) {
      log::Warning("ScratchSpawner: the card template has no ScratchCard");
      continue;
    }
    c->SetUp(scratchableImages[i], prize.currency, prize.amount, myMiniGameTimer.Get());
  }
}

void ScratchSpawner::ShowResetButton(bool _state) {
  if (resetButton) resetButton->SetActive(_state);
  if (resetButtonCostText) resetButtonCostText->SetText(std::to_string(costReset));
}

void ScratchSpawner::ResetGame() {
  for (auto& card : cards_) {
    if (card) world().Destroy(card.Get());
  }
  // Spawning appends to cards_, so the old entries must go first.
  cards_.clear();
  SpawnScratchableItems();
  ShowResetButton(false);
  ScratchCard::isCurrentlyScratching = false;
}

std::vector<ScratchCard*> ScratchSpawner::Cards() const {
  std::vector<ScratchCard*> out;
  for (const auto& card : cards_) {
    if (card && !card->IsDestroying())
      if (auto* c = card->GetComponent<ScratchCard>()) out.push_back(c);
  }
  return out;
}

}  // namespace kivo
