/*
 * Shifts a platform a single step when the player's collision begins.
 */
#include "games/platformer/slider_platform.h"

#include "engine/physics/contact2d.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(SliderPlatform)

void SliderPlatform::OnCollisionEnter2D(const Contact2D& c) {
  if (c.object->tag() != "Player") return;
  const float dt = world().time().deltaTime;
  // At the default speeds, a 0.02 s frame moves it 0.2 along both axes.
  object().SetLocalPosition(object().localPosition() + Vec2{speed * dt, speed2 * dt});
}

}  // namespace kivo::zumbo
