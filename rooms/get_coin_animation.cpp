#include "rooms/get_coin_animation.h"

#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GetCoinAnimation)

Object* FindObjectByName(World& world, std::string_view name) {
  auto walk = [&](auto& self, Object& o) -> Object* {
    if (o.name() == name) return &o;
    for (auto& child : o.children())
      if (Object* found = self(self, *child)) return found;
    return nullptr;
  };
  for (Object* root : world.AllRoots())
    if (Object* found = walk(walk, *root)) return found;
  return nullptr;
}

void GetCoinAnimation::OnEnable() {
  coinsHolder.Reset(FindObjectByName(world(), "CoinsText"));
  ticketsHolder.Reset(FindObjectByName(world(), "TicketsText"));
  Object* target = isTicket ? ticketsHolder.Get() : coinsHolder.Get();
  if (!target) return;
  for (auto& child : object().children()) {
    anim::Scale(child.get(), 0.0f, kDuration);
    anim::Move(child.get(), target->Position(), kDuration);
  }
}

}  // namespace kivo
