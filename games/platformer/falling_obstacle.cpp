#include "games/platformer/falling_obstacle.h"

#include "engine/physics/contact2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/visibility.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(FallingObstacle)

std::string FallingObstacle::DidLoadLayout() {
  if (newGravity <= 0) return "FallingObstacle.newGravity must be above 0 to make it fall";
  if (!object().parent() || !object().parent()->GetComponent<Rigidbody2D>())
    return "FallingObstacle must be the child of an object with a Rigidbody2D";
  return {};
}

// Hung before the first physics step, which comes before any Start.
void FallingObstacle::Awake() {
  if (object().parent()) body.Reset(object().parent()->GetComponent<Rigidbody2D>());
  if (body) body->gravityScale = 0;
}

void FallingObstacle::Update() {
  // A dropped object that fell out of the tower is gone for good.
  if (sfxPlay && object().parent() && IsScreenOutOfView(*object().parent()))
    world().Destroy(object().parent());
}

void FallingObstacle::OnTriggerEnter2D(const Contact2D& c) {
  if (c.object->tag() != "Player" || !body) return;
  if (!sfxPlay) {
    sfxPlay = true;
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("falling shoes");
  }
  body->gravityScale = newGravity;
}

}  // namespace kivo::zumbo
