/*
 * Derives a layer's height from the camera's on each fixed step, relative to the height Start
 * recorded.
 */
#include "games/platformer/parallax.h"

#include "engine/render/sprite_renderer.h"
#include "engine/runtime/registry.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(Parallax)

std::string Parallax::DidLoadLayout() {
  if (!cam) return "Parallax needs its cam";
  return {};
}

void Parallax::Start() {
  startPos = object().Position().y;
  if (auto* sprite = object().GetComponent<SpriteRenderer>())
    length = sprite->NaturalSize().y * object().LossyScale().y;
}

void Parallax::FixedUpdate() {
  if (!cam) return;
  Vec2 p = object().Position();
  // With parallaxEffect 0.5, a layer that started at y 2 stands at 7 when the camera is at y 10.
  object().SetPosition({p.x, cam->Position().y * parallaxEffect + startPos});
}

}  // namespace kivo::zumbo
