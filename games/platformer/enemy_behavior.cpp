/*
 * Moves the object along one local axis each frame, turns it round at either limit by negating
 * speed and mirroring its scale, then asks for its sound while it is visible. The object's name
 * alone picks that sound.
 */
#include "games/platformer/enemy_behavior.h"

#include <cmath>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/platformer/visibility.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(EnemyBehavior)

std::string EnemyBehavior::DidLoadLayout() {
  if (endLeft >= endRight) return "EnemyBehavior.endLeft must be below endRight";
  return {};
}

std::string EnemyBehavior::SoundName() const {
  const std::string& n = object().name();
  auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
  // Tested first, so a platform stays silent even if its name also holds one of the sound words
  // below.
  if (has("WoodPlatform")) return {};
  if (has("electric")) return "electric sparks";
  if (has("MouseVer")) return "mouse";
  if (has("BlackCat") || has("OrangeCat") || has("GrayCat") || has("blackCatto")) return "cat";
  return {};
}

void EnemyBehavior::Update() {
  const bool horizontal = myPlatformType == PlatformType::HorizontalPlatform;
  Vec2 p = object().localPosition();
  float& along = horizontal ? p.x : p.y;
  along += speed * world().time().deltaTime;
  // The sign of speed is part of the test, so an enemy already heading back from a limit is not
  // turned again.
  const bool atRight = speed > 0 && along >= endRight;
  const bool atLeft = speed < 0 && along <= endLeft;
  if (atRight || atLeft) {
    // Clamping drops the overshoot: at speed 2 with endRight 2, a step from 1.99 to 2.02 ends at 2
    // and speed becomes -2.
    along = atRight ? endRight : endLeft;
    const float old = speed;
    speed = -speed;
    Vec2 s = object().localScale();
    float& side = horizontal ? s.x : s.y;
    // Uses the speed from before the turn: a scale of 1.5 becomes -1.5 at the right limit and 1.5
    // again at the left. Taking the absolute value keeps the size whatever sign it had.
    side = old <= 0 ? std::fabs(side) : -std::fabs(side);
    object().SetLocalScale(s);
  }
  object().SetLocalPosition(p);
  const std::string sound = SoundName();
  if (!sound.empty() && IsVisible(object()))
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFXonUpdate(sound);
}

}  // namespace kivo::zumbo
