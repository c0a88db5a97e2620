/*
 * Validates the mover's settings at load, then hands the whole trip to one linear tween at Start,
 * so there is no per-frame code here.
 */
#include "games/platformer/bd_behaviour_zumbo.h"

#include "engine/anim/ease.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/registry.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(BdBehaviourZumbo)

std::string BdBehaviourZumbo::DidLoadLayout() {
  if (!targetPosition) return "BdBehaviourZumbo needs its targetPosition";
  // Written as a negation so that NaN is refused along with zero and negatives.
  if (!(duration > 0)) return "BdBehaviourZumbo.duration must be above 0";
  return {};
}

void BdBehaviourZumbo::Start() {
  if (!targetPosition) return;
  anim::Move(&object(), targetPosition->Position(), duration).SetEase(anim::Ease::Linear);
}

}  // namespace kivo::zumbo
