#pragma once
// The run's score: 10 points per coin, 20 per gem, one point for each frame in which the
// height in meters rises. The best score is raised in the store as soon as the run beats it.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::ui {
class Label;
}

namespace kivo::zumbo {

// The run's labels for the collected coins and gems.
class UiManagerZumbo : public Component {
  KIVO_COMPONENT(UiManagerZumbo)
 public:
  Ref<ui::Label> coinText;
  Ref<ui::Label> gemText;
  template <class V>
  void Fields(V& v) {
    v.Field("coinText", coinText);
    v.Field("gemText", gemText);
  }
};

class ScoreManagerZumbo : public Component {
  KIVO_COMPONENT(ScoreManagerZumbo)
 public:
  static constexpr int kCoinPoints = 10;
  static constexpr int kGemPoints = 20;

  int myScore = 0;
  int coinCount = 0;
  int gemCount = 0;
  int oldScore = 0;
  Ref<UiManagerZumbo> myUiManager;
  int meterCount = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("myUiManager", myUiManager);
  }

  void Start() override;
  void AddCoin(int value);
  void AddGem(int value);
  void SetScore(int meters);

 private:
  void CheckScore();
};

}  // namespace kivo::zumbo
