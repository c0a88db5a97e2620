/*
 * Both tests project an object's position through the main camera into canvas units and compare
 * that single point, not the sprite's extent, with the canvas size. Without a main camera both
 * answer false.
 */
#include "games/platformer/visibility.h"

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/canvas_size.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

bool IsVisible(const Object& object) {
  auto* sprite = object.GetComponentInChildren<SpriteRenderer>();
  if (!sprite || !sprite->IsActiveAndEnabled()) return false;
  Camera* cam = Camera::Main(object.world());
  if (!cam) return false;
  // The camera's view fills the canvas, whose height follows the screen's.
  const Vec2 canvas = CanvasSize();
  Vec2 c = cam->WorldToCanvas(object.Position());
  const float vx = c.x / canvas.x, vy = c.y / canvas.y;
  return vx >= 0 && vx <= 1 && vy >= 0 && vy <= 1;
}

bool IsScreenOutOfView(const Object& object) {
  Camera* cam = Camera::Main(object.world());
  if (!cam) return false;
  const Vec2 canvas = CanvasSize();
  Vec2 c = cam->WorldToCanvas(object.Position());
  // Leaves a margin of one canvas on each side: with a width of 1000, x from -1000 to 2000 is
  // kept.
  return c.x < -canvas.x || c.x > 2 * canvas.x || c.y < -canvas.y || c.y > 2 * canvas.y;
}

}  // namespace kivo::zumbo
