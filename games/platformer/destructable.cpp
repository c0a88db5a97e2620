/*
 * Runs the platform's crumble as a timed task: a touch by the player sets the latch, the task
 * hides the platform, waits, shows it again and releases the latch. Start gathers the box
 * colliders that Show later switches together with the sprite.
 */
#include "games/platformer/destructable.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(Destructable)

void Destructable::Start() {
  if (!child) child.Reset(object().GetChild(0));
  // The list is not a layout field; it is rebuilt here from the child's box and the object's own.
  colliders.clear();
  if (child)
    if (auto* box = child->GetComponent<BoxCollider2D>()) colliders.emplace_back(box);
  if (auto* box = object().GetComponent<BoxCollider2D>()) colliders.emplace_back(box);
}

void Destructable::OnCollisionEnter2D(const Contact2D& c) {
  if (crumbling_ || c.object->tag() != "Player") return;
  // Held for the whole twelve seconds, 2 + 10, until Crumble clears it.
  crumbling_ = true;
  if (animator) animator->SetTrigger("Destroy");
  StartTask(Crumble());
}

void Destructable::Show(bool shown) {
  if (auto* sprite = object().GetComponent<SpriteRenderer>()) sprite->SetEnabled(shown);
  for (auto& box : colliders)
    if (box) box->SetEnabled(shown);
}

Task<> Destructable::Crumble() {
  co_await WaitSeconds(kCrumbleSeconds);
  Show(false);
  if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("destructble platform");
  co_await WaitSeconds(kBackSeconds);
  Show(true);
  // Released only after the platform is back, so the next touch starts a full new cycle.
  crumbling_ = false;
}

}  // namespace kivo::zumbo
