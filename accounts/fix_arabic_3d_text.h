#pragma once
// Shapes a label's text for Arabic. With a localised entry on the same object (a
// CustomLocalizedStringEvent, or the label's own localizedString, which this takes over), each
// text that arrives is shaped with this component's switches under the Arabic locale. Texts
// set by code are shaped on request (FixedNormalText), at start (isNormalText) or 2 seconds
// after start (isLateStart). A text this component produced is never shaped twice.
//
// Layout: {"type": "FixArabic3DText", "isNormalText": true, "isAlignedToRight": true}
#include <string>

#include "engine/runtime/component.h"
#include "engine/text/localization.h"
#include "engine/text/localized_string.h"

namespace kivo {

namespace ui {
class Label;
}
class CustomLocalizedStringEvent;

class FixArabic3DText : public Component {
  KIVO_COMPONENT(FixArabic3DText)
 public:
  static constexpr double kLateStartSeconds = 2;

  bool showTashkeel = true;  // keep diacritics
  bool useHinduNumbers = false;
  bool isAlignedToRight = false;
  bool isNormalText = false;
  bool isLateStart = false;

  ~FixArabic3DText() override;

  template <class V>
  void Fields(V& v) {
    v.Field("showTashkeel", showTashkeel);
    v.Field("useHinduNumbers", useHinduNumbers);
    v.Field("isAlignedToRight", isAlignedToRight);
    v.Field("isNormalText", isNormalText);
    v.Field("isLateStart", isLateStart);
    v.Op("FixedNormalText", &FixArabic3DText::FixedNormalText);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;

  // Shapes the label's current text, whatever language it is in, and applies the Arabic line
  // fix under the Arabic locale.
  void FixedNormalText();

 private:
  void OnTextUpdate(const std::string& value);
  Task<> LateStart();

  ui::Label* label_ = nullptr;
  std::string lastShaped_;
  Ref<CustomLocalizedStringEvent> source_;
  int sourceListener_ = 0;
  text::LocalizedString ownEntry_;  // taken over from the label
  text::LocaleSubscription subscription_;
};

}  // namespace kivo
