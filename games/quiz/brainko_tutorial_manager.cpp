/*
 * Chooses between the tutorial and the shop from one stored flag, and steps through the pages.
 * FinishedTutorial writes the flag that ShowTutorial reads, so later calls go straight to the
 * shop.
 */
#include "games/quiz/brainko_tutorial_manager.h"

#include "core/store_keys.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(BrainkoTutorialManager)

void BrainkoTutorialManager::Start() {
  if (showOnStart) ShowTutorial();
}

void BrainkoTutorialManager::ShowTutorial() {
  LocalStore* store = LocalStore::Current();
  // With no store the tutorial counts as not done, so it shows.
  const bool done = store && store->GetInt(keys::kTutoBrainko) != 0;
  if (done) {
    Show(tutorialCanvas, false);
    Show(buyBonusPanel, true);
    return;
  }
  Show(tutorialCanvas, true);
  ShowPage(0);
}

void BrainkoTutorialManager::ShowPage(int i) {
  page_ = i;
  for (int k = 0; k < static_cast<int>(pages.size()); ++k) Show(pages[k], k == i);
}

void BrainkoTutorialManager::NextPage() {
  // With 3 pages, a press on page_ 2 finds 3 < 3 false and finishes; an empty list finishes on the
  // first press.
  if (page_ + 1 < static_cast<int>(pages.size())) {
    ShowPage(page_ + 1);
    return;
  }
  FinishedTutorial();
}

void BrainkoTutorialManager::FinishedTutorial() {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kTutoBrainko, 1);
    store->Save();
  }
  Show(tutorialCanvas, false);
  Show(buyBonusPanel, true);
}

}  // namespace kivo
