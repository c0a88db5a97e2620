/*
 * Moves coins by position towards a centre that tracks the hero, from the pickup until the timer
 * set by OnTriggerEnter2D runs out in FixedUpdate.
 */
#include "games/platformer/magnet.h"

#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/physics/physics_world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(Magnet)

void Magnet::OnTriggerEnter2D(const Contact2D& c) {
  if (c.object->tag() != "Player" || isMagnetActive || spent_) return;
  player.Reset(c.object);
  // Hiding just the sprites keeps the object active, so FixedUpdate can go on.
  for (auto* r : object().GetComponentsInChildren<SpriteRenderer>(true)) r->SetEnabled(false);
  isMagnetActive = true;
  magnetTimer = magnetDuration;
}

void Magnet::FixedUpdate() {
  if (!isMagnetActive) return;
  if (player) object().SetPosition(player->Position());
  const float dt = world().time().deltaTime;
  magnetTimer -= dt;
  if (magnetTimer <= 0) {
    isMagnetActive = false;
    spent_ = true;
    return;
  }
  const Vec2 centre = object().Position();
  for (Collider2D* col : PhysicsWorld::Of(world()).OverlapCircleAll(centre, magnetRadius)) {
    Object& coin = col->object();
    if (coin.tag() != "Coin") continue;
    Vec2 d = centre - coin.Position();
    const float len = d.Length();
    // Dividing by len below makes the pull equal at every distance, 0.2 per 0.02 s step at speed
    // 10; a coin on the centre has no direction and would divide by zero.
    if (len < 0.00001f) continue;
    coin.SetPosition(coin.Position() + d * (magnetSpeed * dt / len));
  }
}

}  // namespace kivo::zumbo
