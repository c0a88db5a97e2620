#pragma once
// A mover: from the start of its chunk it travels to targetPosition in duration seconds, at an
// even speed.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class BdBehaviourZumbo : public Component {
  KIVO_COMPONENT(BdBehaviourZumbo)
 public:
  Ref<Object> targetPosition;
  float duration = 1;

  template <class V>
  void Fields(V& v) {
    v.Field("targetPosition", targetPosition);
    v.Field("duration", duration);
  }
  std::string DidLoadLayout() override;
  void Start() override;
};

}  // namespace kivo::zumbo
