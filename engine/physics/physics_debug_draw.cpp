/*
 * Appends the outlines of the world's colliders to the draw list through PhysicsWorld; a line
 * width not above 0 is refused at load.
 */
#include "engine/physics/physics_debug_draw.h"

#include "engine/physics/physics_world.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PhysicsDebugDraw)

std::string PhysicsDebugDraw::DidLoadLayout() {
  if (!(lineWidth > 0)) return "lineWidth must be above 0";
  return {};
}

void PhysicsDebugDraw::Draw(DrawList& list) {
  PhysicsWorld::Of(world()).DebugOutlines(list.mutableItems(), lineWidth);
}

}  // namespace kivo
