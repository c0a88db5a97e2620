/*
 * Follows one string-table entry and writes its text into the label on the same object. Awake
 * finds the label and settles which entry to follow, Start checks that entry and subscribes to
 * language changes, and each change then runs RefreshString, which looks the text up and passes it
 * to Show.
 */
#include "accounts/custom_localized_string_event.h"

#include "accounts/fix_arabic_text.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(CustomLocalizedStringEvent)

std::string CustomLocalizedStringEvent::DidLoadLayout() {
  if (!object().GetComponent<ui::Label>()) return "needs a Label on the same object";
  return {};
}

void CustomLocalizedStringEvent::Awake() {
  label_ = object().GetComponent<ui::Label>();
  // Two followers of one entry would undo each other's shaping.
  if (label_ && !label_->localizedString.IsEmpty()) {
    if (localizedString.IsEmpty()) localizedString = label_->localizedString;
    // Cleared even when this component has an entry of its own, so the label stops following in
    // both cases.
    label_->localizedString = {};
  }
}

void CustomLocalizedStringEvent::Start() {
  auto& localization = text::Localization::Shared();
  if (localizedString.table.empty()) {
    log::Error("Table reference is null.");
    return;
  }
  if (!localization.HasTable(localizedString.table)) {
    log::Error("String table is null.");
    return;
  }
  if (!localization.Find(localizedString)) {
    // An entry that is not found turns the component off before any subscription is made.
    SetEnabled(false);
    return;
  }
  SetEnabled(true);
  Ref<CustomLocalizedStringEvent> self(this);
  subscription_ = text::LocaleSubscription(localization, [self](const text::Locale&) {
    if (self && self->enabled()) self->RefreshString();
  });
  RefreshString();
}

void CustomLocalizedStringEvent::RefreshString() {
  Show(text::Localization::Shared().Get(localizedString));
}

void CustomLocalizedStringEvent::Show(const std::string& value) {
  // RefreshString is public and can be called before Awake has run, so the label is looked up on
  // demand.
  if (!label_) label_ = object().GetComponent<ui::Label>();
  if (!label_) return;
  if (FixArabicText::IsArabicLocale()) {
    label_->text = FixArabicText::ConvertTextToArabic(value);
    FixArabicText::ReverseLines(*label_, isAlignedToRight);
  } else {
    label_->text = value;
    FixArabicText::ReReverseLines(*label_, isAlignedToRight);
  }
  onUpdateString.Invoke(value);
}

}  // namespace kivo
