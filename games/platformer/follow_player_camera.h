#pragma once
// The run's camera: it follows the hero upward only, and the height it has reached is the
// run's distance in meters.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::ui {
class Label;
}

namespace kivo::zumbo {

class ScoreManagerZumbo;

class FollowPlayerCamera : public Component {
  KIVO_COMPONENT(FollowPlayerCamera)
 public:
  // The camera's height at which the meters start from 0.
  static constexpr float kMetersOrigin = 24;

  Ref<Object> player;
  Ref<ui::Label> scoreText;
  Ref<ScoreManagerZumbo> myScoreManager;
  float speed = 2;

  template <class V>
  void Fields(V& v) {
    v.Field("player", player);
    v.Field("scoreText", scoreText);
    v.Field("myScoreManager", myScoreManager);
    v.Field("speed", speed);
  }

  std::string DidLoadLayout() override;
  void LateUpdate() override { FollowPlayer(); }
  void FollowPlayer();
  void MoveCamera(Vec2 target);
  void RespawnCamera();
};

}  // namespace kivo::zumbo
