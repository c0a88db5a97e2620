#pragma once
// A fly-by: when the hero enters the trigger, Tayara flies to x = 25 over 7 seconds, and the
// trigger is spent.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class tayaraMouvScript : public Component {
  KIVO_COMPONENT(tayaraMouvScript)
 public:
  static constexpr float kEndX = 25;
  static constexpr float kSeconds = 7;

  Ref<Object> Tayara;

  template <class V>
  void Fields(V& v) {
    v.Field("Tayara", Tayara);
  }
  std::string DidLoadLayout() override;
  void OnTriggerEnter2D(const Contact2D& c) override;
};

}  // namespace kivo::zumbo
