/*
 * On each enable, finds both counters by name, picks one by isTicket and starts a shrink and a
 * move of equal length on each direct child.
 */
#include "rooms/get_coin_animation.h"

#include "core/counter.h"
#include "core/object_search.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GetCoinAnimation)

void GetCoinAnimation::OnEnable() {
  coinsHolder.Reset(FindObjectByName(world(), Counters::kCoinsTag));
  ticketsHolder.Reset(FindObjectByName(world(), Counters::kTicketsTag));
  Object* target = isTicket ? ticketsHolder.Get() : coinsHolder.Get();
  // Without the chosen counter, the children keep their size and place.
  if (!target) return;
  for (auto& child : object().children()) {
    anim::Scale(child.get(), 0.0f, kDuration);
    anim::Move(child.get(), target->Position(), kDuration);
  }
}

}  // namespace kivo
