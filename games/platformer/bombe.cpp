/*
 * Turns the hero's first touch into one blast: it walks the objects tagged Enemy, destroys those
 * in range, puts the effect where each stood, and finally destroys its own object.
 */
#include "games/platformer/bombe.h"

#include <cmath>

#include "engine/physics/contact2d.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(Bombe)

std::string Bombe::DidLoadLayout() {
  if (maxDistance < 0) return "Bombe.maxDistance must not be negative";
  return {};
}

void Bombe::OnTriggerEnter2D(const Contact2D& c) {
  if (spent_ || c.object->tag() != "Player") return;
  spent_ = true;
  const Vec2 at = object().Position();
  for (Object* enemy : world().FindAllWithTag("Enemy")) {
    const Vec2 d = enemy->Position() - at;
    // The limit is inclusive: with maxDistance 2, an enemy offset by (0, 2) is hit, while one at
    // (2, 1), about 2.24 away, is spared.
    if (std::hypot(d.x, d.y) > maxDistance) continue;
    // Read before Destroy, so placing the blast needs nothing from the destroyed enemy.
    const Vec2 where = enemy->Position();
    world().Destroy(enemy);
    if (vfxTemplate.Empty()) continue;
    if (Object* blast = world().layouts().Instantiate(vfxTemplate, object().parent()))
      blast->SetPosition(where);
  }
  world().Destroy(&object());
}

}  // namespace kivo::zumbo
