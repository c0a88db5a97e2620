#include "engine/render/camera.h"

#include "engine/render/canvas_viewport.h"
#include "engine/runtime/canvas_size.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(Camera)

std::string Camera::DidLoadLayout() {
  if (!(orthographicSize > 0)) return "orthographicSize must be above 0";
  return {};
}

float Camera::UnitsPerCanvasUnit() const {
  return orthographicSize > 0 ? 2 * orthographicSize / kCanvasHeight : 0;
}

// The view's centre is the canvas's centre, at the canvas's real height: on a phone taller
// than 9:16 the world shows more above and below the camera, not all of it above.
Vec2 Camera::ViewCentre() {
  return CanvasSize() * 0.5f;
}

Vec2 Camera::CanvasToWorld(Vec2 canvas) const {
  const Vec2 centre = ViewCentre();
  return object().Position() + (canvas - centre) * UnitsPerCanvasUnit();
}

Vec2 Camera::WorldToCanvas(Vec2 world) const {
  const Vec2 centre = ViewCentre();
  float k = UnitsPerCanvasUnit();
  return k > 0 ? centre + (world - object().Position()) / k : centre;
}

Camera* Camera::Main(const World& world) {
  Camera* best = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

}  // namespace kivo
