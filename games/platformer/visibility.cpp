#include "games/platformer/visibility.h"

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/world.h"

namespace kivo::zumbo {

namespace {
// The reference canvas the camera's view fills.
constexpr float kCanvasWidth = 1440;
constexpr float kCanvasHeight = 2560;
}  // namespace

bool IsVisible(const Object& object) {
  auto* sprite = object.GetComponentInChildren<SpriteRenderer>();
  if (!sprite || !sprite->IsActiveAndEnabled()) return false;
  Camera* cam = Camera::Main(object.world());
  if (!cam) return false;
  Vec2 c = cam->WorldToCanvas(object.Position());
  const float vx = c.x / kCanvasWidth, vy = c.y / kCanvasHeight;
  return vx >= 0 && vx <= 1 && vy >= 0 && vy <= 1;
}

bool IsScreenOutOfView(const Object& object) {
  Camera* cam = Camera::Main(object.world());
  if (!cam) return false;
  Vec2 c = cam->WorldToCanvas(object.Position());
  return c.x < -kCanvasWidth || c.x > 2 * kCanvasWidth || c.y < -kCanvasHeight ||
         c.y > 2 * kCanvasHeight;
}

}  // namespace kivo::zumbo
