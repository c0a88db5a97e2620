#pragma once
// A bomb pick-up: when the hero takes it, every "Enemy" within maxDistance is replaced by the
// blast effect, and the bomb is gone. It goes off once.
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"

namespace kivo::zumbo {

class Bombe : public Component {
  KIVO_COMPONENT(Bombe)
 public:
  float maxDistance = 2;
  PrefabRef vfxTemplate;

  template <class V>
  void Fields(V& v) {
    v.Field("maxDistance", maxDistance);
    v.Field("vfxTemplate", vfxTemplate);
  }
  std::string DidLoadLayout() override;
  void OnTriggerEnter2D(const Contact2D& c) override;

 private:
  bool spent_ = false;
};

}  // namespace kivo::zumbo
