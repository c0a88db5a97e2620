#pragma once
// The orthographic camera that shows world-space drawables. It looks at its object's world
// position; orthographicSize is half the height of the view in world units, and the view
// fills the canvas area of the target (the same letterboxed area the user interface uses),
// so world and interface stay aligned on every window shape.
#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo {

class Camera : public Component {
  KIVO_COMPONENT(Camera)
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Cameras with a higher depth win when several are active.
  int depth = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("orthographicSize", orthographicSize);
    v.Field("backgroundColor", backgroundColor);
    v.Field("depth", depth);
  }
  std::string DidLoadLayout() override;

  // World units per canvas unit: orthographicSize is half the view's height on the 9:16
  // reference canvas; a taller canvas shows more height at the same scale.
  float UnitsPerCanvasUnit() const;
  // The canvas point the camera's position shows at: the middle of the canvas in use.
  static Vec2 ViewCentre();
  // A canvas point (touch positions) in world units, and back.
  Vec2 CanvasToWorld(Vec2 canvas) const;
  Vec2 WorldToCanvas(Vec2 world) const;

  // The enabled camera of the world's active objects with the highest depth (the first
  // in hierarchy order among equals), or null.
  static Camera* Main(const World& world);
};

}  // namespace kivo
