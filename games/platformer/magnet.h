#pragma once
// The coin magnet: taken by the hero, it hides and for a while follows the hero, pulling the
// coins around it. Once spent it stays spent: it cannot be taken again.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class Magnet : public Component {
  KIVO_COMPONENT(Magnet)
 public:
  Ref<Object> player;
  float magnetRadius = 5;
  float magnetSpeed = 10;
  float magnetDuration = 10;
  bool isMagnetActive = false;
  float magnetTimer = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("magnetRadius", magnetRadius);
    v.Field("magnetSpeed", magnetSpeed);
    v.Field("magnetDuration", magnetDuration);
  }
  void OnTriggerEnter2D(const Contact2D& c) override;
  void FixedUpdate() override;
  bool spent() const { return spent_; }

 private:
  bool spent_ = false;
};

}  // namespace kivo::zumbo
