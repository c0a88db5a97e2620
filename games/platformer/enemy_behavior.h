#pragma once
// A patrolling enemy (or a moving platform named "WoodPlatform..."): it goes to and fro
// between two limits along one axis, facing where it goes, and makes its sound while visible.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"

namespace kivo::zumbo {

enum class PlatformType { HorizontalPlatform = 0, VerticalPlatform = 1 };
KIVO_ENUM_NAMES(PlatformType, HorizontalPlatform, VerticalPlatform)

class EnemyBehavior : public Component {
  KIVO_COMPONENT(EnemyBehavior)
 public:
  float speed = 2;
  float endLeft = -9;
  float endRight = 2;
  PlatformType myPlatformType = PlatformType::HorizontalPlatform;

  template <class V>
  void Fields(V& v) {
    v.Field("speed", speed);
    v.Field("endLeft", endLeft);
    v.Field("endRight", endRight);
    v.Field("myPlatformType", myPlatformType);
  }
  std::string DidLoadLayout() override;
  void Update() override;
  // The sound its name gives it ("" for none).
  std::string SoundName() const;
};

}  // namespace kivo::zumbo
