/*
 * Answers each collision with the Bounce trigger and, for objects whose name holds one of two
 * fragments, a sound.
 */
#include "games/platformer/chobek_animator.h"

#include "engine/anim/animator.h"
#include "engine/runtime/registry.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(ChobekAnimator)

void ChobekAnimator::OnCollisionEnter2D(const Contact2D&) {
  if (animator) animator->SetTrigger("Bounce");
  const std::string& n = object().name();
  // The match is case-sensitive and works anywhere in the name, so "DrumJumpPad (1)" sounds too.
  if (n.find("bouncyChobbek") != std::string::npos || n.find("DrumJumpPad") != std::string::npos)
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("bluewindow-tabla jump");
}

}  // namespace kivo::zumbo
