/*
 * Runs a cannon from zone to shot. ShootTrigger enables TargetAttack while the player is inside,
 * TargetAttack turns towards its target and keeps one delayed Shoot task going, and each shot
 * receives a reference to its cannon. The shot then reads its direction from that cannon's
 * rotation.
 */
#include "games/platformer/target_attack.h"

#include <cmath>

#include "engine/physics/contact2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/visibility.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(TargetAttack)
KIVO_REGISTER_COMPONENT(ShootTrigger)
KIVO_REGISTER_COMPONENT(madfa3Projectile)

namespace {
constexpr float kDegrees = 180 / 3.14159265f;
}

std::string TargetAttack::DidLoadLayout() {
  if (projectile.Empty() || !SpawnPos) return "TargetAttack needs its projectile and SpawnPos";
  return {};
}

void TargetAttack::Start() {
  if (!target) target.Reset(world().FindWithTag("Player"));
}

void TargetAttack::Update() {
  if (!target) return;
  Vec2 d = target->Position() - object().Position();
  // A target directly to the right gives 0 degrees from atan2, so the cannon is set to 80.
  object().SetRotation(std::atan2(d.y, d.x) * kDegrees + kAimOffset);
  if (!isSpawning) {
    // Set before the task starts, so the following frames do not queue more shots during the wait.
    isSpawning = true;
    StartTask(Shoot());
  }
}

Task<> TargetAttack::Shoot() {
  co_await WaitSeconds{2};
  if (SpawnPos) {
    if (Object* shot = world().layouts().Instantiate(projectile, nullptr)) {
      shot->SetPosition(SpawnPos->Position());
      // The shot aims by the cannon that fired it, not by the first one in the scene.
      if (auto* p = shot->GetComponent<madfa3Projectile>()) p->launcherTransform.Reset(&object());
    }
    if (IsVisible(object()))
      if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("cannon");
  }
  // Reached even when nothing was spawned; otherwise Update would never start another shot.
  isSpawning = false;
}

void ShootTrigger::Start() {
  if (targetAttack) targetAttack->SetEnabled(false);
}

void ShootTrigger::OnTriggerEnter2D(const Contact2D& c) {
  if (c.object->tag() == "Player" && targetAttack) targetAttack->SetEnabled(true);
}

void ShootTrigger::OnTriggerExit2D(const Contact2D& c) {
  if (c.object->tag() == "Player" && targetAttack) targetAttack->SetEnabled(false);
}

// The velocity is set again each frame from the launcher's present rotation, so a shot in flight
// follows the cannon as it turns, and cannot go on without it.
void madfa3Projectile::Update() {
  if (!launcherTransform) {
    log::Error("Launcher not found!");
    world().Destroy(&object());
    return;
  }
  // fmod keeps the sign, so -30 stays -30 and becomes 330 below.
  float angle = std::fmod(launcherTransform->Rotation(), 360.0f);
  if (angle < 0) angle += 360;
  // The 10 completes kAimOffset's 80 to a quarter turn: a cannon at 80 gives 90 degrees, and the
  // velocity is (30, 0), straight at a target on the right.
  const float a = (angle + 10) / kDegrees;
  // Downward, turned by the launcher's aim.
  const Vec2 v{std::sin(a) * launchSpeed, -std::cos(a) * launchSpeed};
  if (auto* rb = object().GetComponent<Rigidbody2D>()) rb->SetVelocity(v);
  if (IsScreenOutOfView(object())) world().Destroy(&object());
}

void madfa3Projectile::OnCollisionEnter2D(const Contact2D&) {
  world().Destroy(&object());
}

}  // namespace kivo::zumbo
