/*
 * Rewrites the velocity every frame, so gravity or a push lasts no longer than the next Update,
 * and ends the flight by deactivating the object instead of destroying it.
 */
#include "games/platformer/horizontal_obstacles.h"

#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "games/platformer/visibility.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(HorizontalObstacles)

void HorizontalObstacles::Update() {
  if (auto* rb = object().GetComponent<Rigidbody2D>())
    rb->SetVelocity({launchSpeed * static_cast<float>(moveDirection), 0});
  if (IsScreenOutOfView(object())) object().SetActive(false);
}

void HorizontalObstacles::OnCollisionEnter2D(const Contact2D&) {
  object().SetActive(false);
}

}  // namespace kivo::zumbo
