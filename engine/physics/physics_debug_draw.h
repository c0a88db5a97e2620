#pragma once
// Draws the outline of every collider over the world (static blue, bodies green, triggers
// yellow), so screenshots show what touches what. Put it on any object of the scene.
#include "engine/render/draw_list.h"
#include "engine/runtime/component.h"

namespace kivo {

class PhysicsDebugDraw : public Component, public Drawable {
  KIVO_COMPONENT(PhysicsDebugDraw)
 public:
  float lineWidth = 0.04f;  // world units
  int sortingOrder = 32000;

  template <class V>
  void Fields(V& v) {
    v.Field("lineWidth", lineWidth);
    v.Field("sortingOrder", sortingOrder);
  }
  std::string DidLoadLayout() override;
  void Draw(DrawList& list) override;
  DrawSpace Space() const override { return DrawSpace::World; }
  int SortingKey() const override { return sortingOrder; }
};

}  // namespace kivo
