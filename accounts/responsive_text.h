#pragma once
// A label for tall screens only: it hides at start when the screen's height is at most 1.55
// times its width.
//
// Layout: {"type": "ResponsiveText"}
#include <functional>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"

namespace kivo {

class ResponsiveText : public Component {
  KIVO_COMPONENT(ResponsiveText)
 public:
  static constexpr float kMinAspectRatio = 1.55f;

  // The screen's size in pixels. The app installs the window's; without one the reference
  // canvas (1440 x 2560) stands for the screen.
  static inline std::function<Vec2()> screenSize;

  template <class V>
  void Fields(V&) {}
  void Start() override;
};

}  // namespace kivo
