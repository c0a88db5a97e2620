/*
 * Reports a chunk that lacks its end marker or name, because the spawner stacks by the first and
 * avoids repeats by the second.
 */
#include "games/platformer/level_property_zumbo.h"

#include "engine/runtime/registry.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(LevelPropertyZumbo)

std::string LevelPropertyZumbo::DidLoadLayout() {
  if (!levelFinish) return "LevelPropertyZumbo needs its levelFinish marker";
  if (levelName.empty()) return "LevelPropertyZumbo needs a levelName";
  return {};
}

}  // namespace kivo::zumbo
