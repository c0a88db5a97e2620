#pragma once
// A label that shows a string-table entry in the selected language, shaped and laid out right
// to left for Arabic. Put it on a label's object instead of the label's own localizedString
// (a label's own entry is taken over when this one has none).
//
// Layout:
//   {"type": "CustomLocalizedStringEvent", "localizedString": {"table": "Auth", "key": "signIn"},
//    "isAlignedToRight": true}
//
// onUpdateString carries the entry's text, unshaped, each time it arrives (after the label
// shows it), for components that present it their own way.
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/event.h"
#include "engine/text/localization.h"
#include "engine/text/localized_string.h"

namespace kivo {

namespace ui {
class Label;
}

class CustomLocalizedStringEvent : public Component {
  KIVO_COMPONENT(CustomLocalizedStringEvent)
 public:
  text::LocalizedString localizedString;
  bool isAlignedToRight = false;
  Event<std::string> onUpdateString;

  template <class V>
  void Fields(V& v) {
    v.Field("localizedString", localizedString);
    v.Field("isAlignedToRight", isAlignedToRight);
    v.Field("onUpdateString", onUpdateString);
    v.Op("RefreshString", &CustomLocalizedStringEvent::RefreshString);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;

  // Shows the entry's text in the selected language now.
  void RefreshString();

 private:
  void Show(const std::string& value);
  ui::Label* label_ = nullptr;
  text::LocaleSubscription subscription_;
};

}  // namespace kivo
