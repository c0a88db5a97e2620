#pragma once
// Tab-like labels: the chosen one takes its highlight colour and every other selectable label
// goes back to the plain colour. Put it on a label's object and bind the tab's click to
// "OnTextClick"; the label that starts chosen sets mainText.
//
// Layout: {"type": "TextSelection", "myColor": "style:primary", "initColor": "style:textMuted",
//          "mainText": true}
#include "engine/runtime/component.h"
#include "engine/ui/style.h"

namespace kivo {

namespace ui {
class Label;
}

class TextSelection : public Component {
  KIVO_COMPONENT(TextSelection)
 public:
  ui::StyleColor myColor{1, 1, 1, 1};             // chosen
  ui::StyleColor initColor{0.5f, 0.5f, 0.5f, 1};  // not chosen
  bool mainText = false;  // starts chosen: keeps the colour the layout gives it

  template <class V>
  void Fields(V& v) {
    v.Field("myColor", myColor);
    v.Field("initColor", initColor);
    v.Field("mainText", mainText);
    v.Op("OnTextClick", &TextSelection::OnTextClick);
    v.Op("SetColorToGray", &TextSelection::SetColorToGray);
    v.Op("ResetTextColors", &TextSelection::ResetTextColors);
  }
  std::string DidLoadLayout() override;
  void Awake() override;

  // Every selectable label takes this label's initColor, then this one takes myColor.
  void OnTextClick();
  void SetColorToGray();
  // Every selectable label of the screen takes this label's initColor.
  void ResetTextColors();

 private:
  void Paint(const kivo::Color& color);
};

}  // namespace kivo
