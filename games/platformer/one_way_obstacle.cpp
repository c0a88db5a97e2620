/*
 * Chooses one of three motions per frame from the object's name and applies it to the local
 * position, scaled by the frame time. PlayerCollisionZumbo sets the flags that release the two
 * waiting kinds. Plain obstacles need no flag and are sent back by a trigger contact instead.
 */
#include "games/platformer/one_way_obstacle.h"

#include "engine/physics/contact2d.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/visibility.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(OneWayObstacle)

bool OneWayObstacle::IsSachet() const {
  return object().name().find("Sachet") != std::string::npos;
}

bool OneWayObstacle::IsKhotifa() const {
  return object().name().find("khotifa_0") != std::string::npos;
}

void OneWayObstacle::Update() {
  const float dt = world().time().deltaTime;
  Vec2 p = object().localPosition();
  if (IsSachet()) {
    // Returning here also skips the out-of-view check below, so an object still waiting far from
    // the camera is not destroyed before its switch is touched.
    if (!moveSachet) return;
    p += Vec2{kSachetSpeed, -kSachetSpeed} * dt;
  } else if (IsKhotifa()) {
    if (!moveKhotifa) return;
    p.x += kKhotifaSpeed * dt;
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFXonUpdate("bird");
  } else {
    p.x += speed * dt;
  }
  object().SetLocalPosition(p);
  // A set-off object never comes back: once a screen out of view it is gone.
  if ((IsSachet() || IsKhotifa()) && IsScreenOutOfView(object())) world().Destroy(&object());
}

void OneWayObstacle::OnTriggerEnter2D(const Contact2D& c) {
  if (IsSachet() || IsKhotifa() || c.object->tag() != "Back") return;
  object().SetLocalPosition({initPose, object().localPosition().y});
}

}  // namespace kivo::zumbo
