/*
 * Reacts to two kinds of trigger by tag. A spawn trigger is consumed and passes the request to the
 * level spawner. A pass-through trigger switches its parent's box collider off on entry and on
 * again on exit, so the two handlers must stay a matching pair.
 */
#include "games/platformer/spawn_level_zumbo.h"

#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/level_spawner_zumbo.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(SpawnLevelZumbo)

void SpawnLevelZumbo::Start() {
  // A spawner set in the layout wins; the search is only a fallback.
  if (!levelSpawner) levelSpawner.Reset(world().FindObjectOfType<LevelSpawnerZumbo>());
}

void SpawnLevelZumbo::OnTriggerEnter2D(const Contact2D& c) {
  Object& other = *c.object;
  if (other.tag() == "LevelSpawner" && !other.IsDestroying()) {
    // Destroyed at once from the game's view: a second contact this step finds it going.
    world().Destroy(&other);
    if (levelSpawner) levelSpawner->SpawnByTime();
  }
  if (other.tag() == "goThroughWall" && other.parent()) {
    // Only the parent's box is disabled. The trigger's own collider is left as it was, so leaving
    // it can still restore the box.
    if (auto* box = other.parent()->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
    log::Info("goThroughWall off: " + other.parent()->Path());
  }
}

void SpawnLevelZumbo::OnTriggerExit2D(const Contact2D& c) {
  Object& other = *c.object;
  if (other.tag() == "goThroughWall" && other.parent()) {
    if (auto* box = other.parent()->GetComponent<BoxCollider2D>()) box->SetEnabled(true);
    log::Info("goThroughWall on: " + other.parent()->Path());
  }
}

}  // namespace kivo::zumbo
