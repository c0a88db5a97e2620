/*
 * Turns a platform by name and asks for its sound on each frame in which it is visible.
 */
#include "games/platformer/rotate_platform.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/visibility.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(RotatePlatform)

bool RotatePlatform::Turns() const {
  const std::string& n = object().name();
  return n.find("RotatingMultiColorPlatform") != std::string::npos ||
         n.find("RotMultGround") != std::string::npos;
}

void RotatePlatform::Update() {
  const bool turns = Turns();
  // Scaled by frame time: at 5 degrees a second, a 0.02 s frame adds 0.1 degrees.
  if (turns)
    object().SetLocalRotation(object().localRotation() + zRotation * world().time().deltaTime);
  // Testing turns first keeps the hum going when a turning platform passes through exactly 0.
  if ((turns || object().localRotation() != 0) && IsVisible(object()))
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFXonUpdate("rotetad platform");
}

}  // namespace kivo::zumbo
