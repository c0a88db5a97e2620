/*
 * Pushes a balance refresh to every object with a given tag; an object lacking a Label or a
 * Counter is logged and skipped, so the rest still update.
 */
#include "core/counter.h"

#include "engine/runtime/log.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"

namespace kivo {

void Counters::Show(World& world, std::string_view tag, int amount) {
  for (Object* o : world.FindAllWithTag(tag)) {
    if (!o->GetComponent<ui::Label>()) {
      log::Error("An object tagged " + std::string(tag) + " has no text element.");
      continue;
    }
    auto* counter = o->GetComponent<Counter>();
    if (!counter) {
      log::Error("An object tagged " + std::string(tag) + " has no balance counter.");
      continue;
    }
    counter->ShowBalance(amount);
  }
}

void Counters::Show(std::string_view tag, int amount) {
  // Without a current world the call does nothing.
  if (World* world = World::Current()) Show(*world, tag, amount);
}

}  // namespace kivo
