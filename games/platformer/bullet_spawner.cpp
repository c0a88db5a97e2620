/*
 * Runs rock volleys as a task that Update restarts whenever none is running, with isSpawning as
 * the latch between the two. A second component clears rocks away, destroying its object on any
 * collision or once it is out of view.
 */
#include "games/platformer/bullet_spawner.h"

#include <cmath>

#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/visibility.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(BulletSpawner)
KIVO_REGISTER_COMPONENT(RemoveOutOfView)

std::string BulletSpawner::DidLoadLayout() {
  if (nbBullet < 1) return "BulletSpawner.nbBullet must be at least 1";
  if (launchPts.size() < static_cast<size_t>(nbBullet))
    return "BulletSpawner needs at least nbBullet (" + std::to_string(nbBullet) +
           ") launchPts, has " + std::to_string(launchPts.size());
  if (rock.Empty()) return "BulletSpawner needs its rock template";
  return {};
}

void BulletSpawner::Update() {
  if (isSpawning) return;
  // Set before the task starts, so later frames can't start a second volley alongside it; Volley
  // clears it as its last step.
  isSpawning = true;
  StartTask(Volley());
}

Task<> BulletSpawner::Volley() {
  for (int i = 0; i < nbBullet && static_cast<size_t>(i) < launchPts.size(); ++i) {
    // Waiting comes before the checks, so a missing point or failed spawn still costs its half
    // second. Four rocks take two seconds.
    co_await WaitSeconds{0.5};
    Object* pt = launchPts[static_cast<size_t>(i)].Get();
    if (!pt) continue;
    Object* r = world().layouts().Instantiate(rock, object().parent());
    if (!r) continue;
    r->SetPosition(pt->Position());
    r->SetRotation(pt->Rotation());
    // Degrees to radians: a point turned by 90 gives the direction (0, 1), so at bulletSpeed 10
    // the rock leaves straight up at 10.
    const float a = pt->Rotation() * 3.14159265f / 180;
    if (auto* rb = r->GetComponent<Rigidbody2D>())
      rb->SetVelocity(Vec2{std::cos(a), std::sin(a)} * bulletSpeed);
  }
  isSpawning = false;
}

void RemoveOutOfView::Update() {
  if (IsScreenOutOfView(object())) world().Destroy(&object());
}

void RemoveOutOfView::OnCollisionEnter2D(const Contact2D&) {
  world().Destroy(&object());
}

}  // namespace kivo::zumbo
