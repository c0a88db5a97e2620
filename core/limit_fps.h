#pragma once
// Sets the application's target frame rate to 60 frames per second when it starts.
//
// Layout: {"type": "LimitFps"}
#include "engine/runtime/component.h"

namespace kivo {

class LimitFps : public Component {
  KIVO_COMPONENT(LimitFps)
 public:
  static constexpr int kFrameRate = 60;
  // The application's target frame rate; -1 until set. The frame loop paces itself by it.
  static inline int targetFrameRate = -1;

  template <class V>
  void Fields(V&) {}
  void Start() override { targetFrameRate = kFrameRate; }
};

}  // namespace kivo
