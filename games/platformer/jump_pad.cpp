/*
 * Reverses the hero's running direction and adds one impulse to its body on contact; objects with
 * other tags are ignored.
 */
#include "games/platformer/jump_pad.h"

#include <cmath>

#include "engine/physics/contact2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/movement_test.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(JumpPad)

void JumpPad::Start() {
  player.Reset(world().FindWithTag("Player"));
  if (player) playerMove.Reset(player->GetComponent<MovementTest>());
}

void JumpPad::OnCollisionEnter2D(const Contact2D& c) {
  if (c.object->tag() != "Player") return;
  auto* move = c.object->GetComponent<MovementTest>();
  // MovementTest rebuilds the horizontal speed from direction in its physics steps, so the turn
  // has to be stored there.
  if (move) move->direction = -move->direction;
  auto* rb = c.object->GetComponent<Rigidbody2D>();
  if (!rb) return;
  // rotForce 0 gives (0, 1), straight up; 90 gives (-1, 0), to the left.
  const float a = rotForce * 3.14159265f / 180;
  // The upward unit vector turned by rotForce.
  rb->AddForce(Vec2{-std::sin(a), std::cos(a)} * bounce, ForceMode2D::Impulse);
}

}  // namespace kivo::zumbo
