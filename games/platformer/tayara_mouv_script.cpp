/*
 * Starts a horizontal tween on another object when the player enters this trigger.
 */
#include "games/platformer/tayara_mouv_script.h"

#include "engine/anim/tween_shortcuts.h"
#include "engine/physics/contact2d.h"
#include "engine/runtime/registry.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(tayaraMouvScript)

std::string tayaraMouvScript::DidLoadLayout() {
  if (!Tayara) return "tayaraMouvScript needs its Tayara";
  return {};
}

void tayaraMouvScript::OnTriggerEnter2D(const Contact2D& c) {
  if (c.object->tag() != "Player" || !Tayara) return;
  anim::MoveX(Tayara.Get(), kEndX, kSeconds);
  // Deactivates the trigger's own object, not Tayara, so a later entry does not start a second
  // tween.
  object().SetActive(false);
}

}  // namespace kivo::zumbo
