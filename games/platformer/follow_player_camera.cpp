#include "games/platformer/follow_player_camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"
#include "games/platformer/score_manager_zumbo.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(FollowPlayerCamera)

std::string FollowPlayerCamera::DidLoadLayout() {
  if (!player) return "FollowPlayerCamera needs its player";
  if (speed <= 0) return "FollowPlayerCamera.speed must be above 0";
  return {};
}

void FollowPlayerCamera::FollowPlayer() {
  if (!player) return;
  Vec2 cam = object().Position();
  Vec2 hero = player->Position();
  // Only upward: below the camera the hero changes nothing, so the meters never fall.
  if (hero.y <= cam.y) return;
  // Halves go to the even neighbour (the default rounding mode).
  const int meters = static_cast<int>(std::nearbyint(cam.y - kMetersOrigin));
  if (scoreText) scoreText->SetText(std::to_string(meters));
  if (myScoreManager) myScoreManager->SetScore(meters);
  MoveCamera({cam.x, hero.y});
}

void FollowPlayerCamera::MoveCamera(Vec2 target) {
  Vec2 cam = object().Position();
  const float t = std::clamp(speed * world().time().deltaTime, 0.0f, 1.0f);
  object().SetPosition(cam + (target - cam) * t);
}

void FollowPlayerCamera::RespawnCamera() {
  if (!player) return;
  object().SetPosition({object().Position().x, player->Position().y});
}

}  // namespace kivo::zumbo
