#pragma once
// The tutorial run: its panels, its three tasks and the hand-over to the next scene. The
// scene hand-over values and the tutorial flag are class-wide: the lobby sets them before
// the tutorial or a run opens.
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo {
class Rigidbody2D;
}

namespace kivo::zumbo {

class MovementTest;
class ScoreManagerZumbo;

class TutorialManagerZumbo : public Component {
  KIVO_COMPONENT(TutorialManagerZumbo)
 public:
  static inline bool isTutorial = false;
  static inline std::string SceneToGoTo;
  static inline std::string SceneToGoBackTo;

  std::vector<Ref<Object>> tutorialImages;
  std::vector<bool> tutorialTasks = std::vector<bool>(3, false);
  Ref<ScoreManagerZumbo> myScoreManagerZumbo;
  Ref<MovementTest> myPlayerBehaviour;
  Ref<Rigidbody2D> rb;
  float initialYPosition = 0;
  Ref<Object> collectCoinTaskGo;
  Ref<Object> obstaclesTaskGo;
  Ref<Object> GameOverTaskGo;
  Ref<Object> LastTaskGo;
  Ref<Object> WonTaskGo;
  Ref<Object> SafetyNet;
  bool alreadyDisplayedCollectCoinPanel = false;
  bool alreadyDisplayedObstaclePanel = false;

  template <class V>
  void Fields(V& v) {
    v.Field("tutorialImages", tutorialImages);
    v.Field("myScoreManagerZumbo", myScoreManagerZumbo);
    v.Field("myPlayerBehaviour", myPlayerBehaviour);
    v.Field("rb", rb);
    v.Field("collectCoinTaskGo", collectCoinTaskGo);
    v.Field("obstaclesTaskGo", obstaclesTaskGo);
    v.Field("GameOverTaskGo", GameOverTaskGo);
    v.Field("LastTaskGo", LastTaskGo);
    v.Field("WonTaskGo", WonTaskGo);
    v.Field("SafetyNet", SafetyNet);
    v.Op("FinishedTutorial", &TutorialManagerZumbo::FinishedTutorial);
    v.Op("ExitedTutorial", &TutorialManagerZumbo::ExitedTutorial);
    v.Op("UnPauseTutorial", &TutorialManagerZumbo::UnPauseTutorial);
  }

  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void FinishedTutorial();
  void ExitedTutorial();
  void UnPauseTutorial();
  void GameOver();
  void DisplayObstacleTuto();
  // Hides every other panel at once and shows panel k 0.2 s later.
  void DisplayPanel(int k);

 private:
  Task<> ShowPanelLater(int k);
  TaskHandle panelTask_;
  int shownPanel_ = -1;
  bool wonPanelShown_ = false;
};

}  // namespace kivo::zumbo
