#pragma once
// A tab label that turns green while its tab is the current one and black otherwise.
//
// Layout: on a Label's object, {"type": "ChangeColorButton", "colorGreen": "style:primary",
// "colorBlack": "style:text"}.
#include "engine/runtime/component.h"
#include "engine/ui/style.h"

namespace kivo {

namespace ui {
class Label;
}

class ChangeColorButton : public Component {
  KIVO_COMPONENT(ChangeColorButton)
 public:
  ui::StyleColor colorGreen{0.18f, 0.66f, 0.31f, 1};
  ui::StyleColor colorBlack{0.11f, 0.12f, 0.16f, 1};

  template <class V>
  void Fields(V& v) {
    v.Field("colorGreen", colorGreen);
    v.Field("colorBlack", colorBlack);
    v.Op("ChangeColor", &ChangeColorButton::ChangeColor);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void ChangeColor(bool active);

 private:
  ui::Label* text_ = nullptr;
};

}  // namespace kivo
