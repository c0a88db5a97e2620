#pragma once
// On each chunk template: where the chunk ends (the next one starts there), its floor, and
// its identity, which the next pick avoids.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class LevelPropertyZumbo : public Component {
  KIVO_COMPONENT(LevelPropertyZumbo)
 public:
  Ref<Object> levelFinish;
  Ref<Object> ground;
  std::string levelName;

  template <class V>
  void Fields(V& v) {
    v.Field("levelFinish", levelFinish);
    v.Field("ground", ground);
    v.Field("levelName", levelName);
  }
  std::string DidLoadLayout() override;
  void ActivateGround(bool) {}
};

}  // namespace kivo::zumbo
