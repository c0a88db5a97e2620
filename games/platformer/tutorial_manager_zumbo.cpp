/*
 * Runs the tutorial by comparing the hero's height with marker objects in the scene, each frame.
 * Start raises the class-wide isTutorial flag, records the starting height and opens the first
 * panel. Update then completes three tasks and opens the coin, obstacle and won panels as the hero
 * climbs, going through DisplayPanel, which leaves one pending panel at a time. The two exits
 * restore the time scale and load the scene whose name was stored in the static fields beforehand.
 */
#include "games/platformer/tutorial_manager_zumbo.h"

#include "core/store_keys.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "games/platformer/follow_player_camera.h"
#include "games/platformer/movement_test.h"
#include "games/platformer/score_manager_zumbo.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(TutorialManagerZumbo)

namespace {
constexpr int kFirstPanel = 6;
constexpr int kCoinPanel = 1;
constexpr int kObstaclePanel = 2;
constexpr int kGameOverPanel = 3;
constexpr int kWonPanel = 4;
// One more than the highest panel index, 6, so DidLoadLayout guarantees that all the constants
// above index into tutorialImages.
constexpr size_t kPanels = 7;
}  // namespace

std::string TutorialManagerZumbo::DidLoadLayout() {
  if (tutorialImages.size() < kPanels)
    return "TutorialManagerZumbo needs at least 7 tutorialImages";
  if (!myPlayerBehaviour || !myScoreManagerZumbo)
    return "TutorialManagerZumbo needs myPlayerBehaviour and myScoreManagerZumbo";
  return {};
}

void TutorialManagerZumbo::Start() {
  isTutorial = true;
  tutorialTasks.assign(3, false);
  // The baseline for task 1: rising above this height at all counts as the first jump.
  if (myPlayerBehaviour) initialYPosition = myPlayerBehaviour->object().Position().y;
  DisplayPanel(kFirstPanel);
}

void TutorialManagerZumbo::OnDestroy() {
  // Leaving the tutorial by any road (back to the main screen, sign-out) ends it: a real run
  // after it must end.
  isTutorial = false;
}

void TutorialManagerZumbo::DisplayPanel(int k) {
  // The sign is tested before the cast, since a negative k would turn into a huge size_t.
  if (k < 0 || static_cast<size_t>(k) >= tutorialImages.size()) return;
  for (size_t i = 0; i < tutorialImages.size(); ++i)
    if (static_cast<int>(i) != k && tutorialImages[i]) tutorialImages[i]->SetActive(false);
  // Drops a panel still waiting for its delay. If panel 1 and then panel 2 are asked for within
  // 0.2 s, only panel 2 appears.
  if (panelTask_) StopTask(panelTask_);
  panelTask_ = StartTask(ShowPanelLater(k));
}

Task<> TutorialManagerZumbo::ShowPanelLater(int k) {
  co_await WaitSeconds{0.2};
  // The wait is over, so the handle is cleared and a later DisplayPanel has no finished task to
  // stop.
  panelTask_ = {};
  shownPanel_ = k;
  if (tutorialImages[static_cast<size_t>(k)])
    tutorialImages[static_cast<size_t>(k)]->SetActive(true);
}

void TutorialManagerZumbo::Update() {
  if (!myPlayerBehaviour) return;
  const float y = myPlayerBehaviour->object().Position().y;
  if (!tutorialTasks[0] && y > initialYPosition) {
    log::Info("Player's y position has changed");
    log::Info("Task 1 completed: Click the screen to jump");
    tutorialTasks[0] = true;
  }
  // Needs task 1 first. The tasks are tested in order, so tasks 2 and 3 can both complete in one
  // frame.
  if (!tutorialTasks[1] && tutorialTasks[0] && myPlayerBehaviour->hasPerformedDoubleJump) {
    log::Info("Task 2 completed: Double click to double jump");
    tutorialTasks[1] = true;
  }
  // The flag makes this fire once, even if the hero falls and climbs past the marker again.
  if (!alreadyDisplayedCollectCoinPanel && collectCoinTaskGo &&
      y >= collectCoinTaskGo->Position().y) {
    alreadyDisplayedCollectCoinPanel = true;
    log::Info("wsel");
    DisplayPanel(kCoinPanel);
  }
  if (!alreadyDisplayedObstaclePanel && obstaclesTaskGo && y >= obstaclesTaskGo->Position().y) {
    alreadyDisplayedObstaclePanel = true;
    log::Info("wsel2");
    DisplayPanel(kObstaclePanel);
  }
  if (GameOverTaskGo && SafetyNet && y >= GameOverTaskGo->Position().y) SafetyNet->SetActive(false);
  // The last panel is shown once, not again every frame while the hero stays above.
  if (!wonPanelShown_ && WonTaskGo && y >= WonTaskGo->Position().y) {
    wonPanelShown_ = true;
    DisplayPanel(kWonPanel);
  }
  if (!tutorialTasks[2] && tutorialTasks[0] && tutorialTasks[1] && myScoreManagerZumbo &&
      myScoreManagerZumbo->coinCount >= 1) {
    log::Info("Task 3 completed: Collected coin");
    tutorialTasks[2] = true;
  }
}

void TutorialManagerZumbo::GameOver() {
  if (myPlayerBehaviour && myPlayerBehaviour->myCamera) myPlayerBehaviour->myCamera->FollowPlayer();
  DisplayPanel(kGameOverPanel);
}

// Shows the panel directly, without the delay and without hiding the others as DisplayPanel does.
void TutorialManagerZumbo::DisplayObstacleTuto() {
  if (tutorialImages.size() > static_cast<size_t>(kObstaclePanel) && tutorialImages[kObstaclePanel])
    tutorialImages[kObstaclePanel]->SetActive(true);
}

void TutorialManagerZumbo::FinishedTutorial() {
  // The time scale belongs to the world, so a pause still in force is lifted before the next scene
  // loads.
  world().time().timeScale = 1;
  world().LoadScene(SceneToGoTo);
  isTutorial = false;
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kFirsTimeZumbo, 1);
    store->Save();
  }
}

// Leaves without writing kFirsTimeZumbo, which only FinishedTutorial stores.
void TutorialManagerZumbo::ExitedTutorial() {
  world().time().timeScale = 1;
  world().LoadScene(SceneToGoBackTo);
  isTutorial = false;
}

void TutorialManagerZumbo::UnPauseTutorial() {
  world().time().timeScale = 1;
}

}  // namespace kivo::zumbo
