/*
 * Shapes the text of the label on the same object. Awake listens to a localised string event if
 * the object has one, else takes over the label's own entry and follows the language itself; both
 * routes end in OnTextUpdate. Texts set by code go through FixedNormalText. Both methods record
 * their shaped result in lastShaped_, which tells a finished text from a new one.
 */
#include "accounts/fix_arabic_3d_text.h"

#include "accounts/custom_localized_string_event.h"
#include "accounts/fix_arabic_text.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/text/arabic_fixer.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FixArabic3DText)

FixArabic3DText::~FixArabic3DText() {
  // The event can outlive this component, so its listener is removed here.
  if (auto* source = source_.Get()) source->onUpdateString.RemoveListener(sourceListener_);
}

std::string FixArabic3DText::DidLoadLayout() {
  if (!object().GetComponent<ui::Label>()) return "needs a Label on the same object";
  return {};
}

void FixArabic3DText::Awake() {
  label_ = object().GetComponent<ui::Label>();
  if (!label_) return;
  Ref<FixArabic3DText> self(this);
  if (auto* localized = object().GetComponent<CustomLocalizedStringEvent>()) {
    source_.Reset(localized);
    sourceListener_ = localized->onUpdateString.AddListener([self](std::string value) {
      if (self) self->OnTextUpdate(value);
    });
    return;
  }
  if (label_->localizedString.IsEmpty()) return;
  // The label would put the unshaped text back on each change of language.
  ownEntry_ = label_->localizedString;
  // Cleared only after the copy above, which later language changes look up.
  label_->localizedString = {};
  subscription_ =
      text::LocaleSubscription(text::Localization::Shared(), [self](const text::Locale&) {
        if (self) self->OnTextUpdate(text::Localization::Shared().Get(self->ownEntry_));
      });
  OnTextUpdate(text::Localization::Shared().Get(ownEntry_));
}

void FixArabic3DText::Start() {
  // With both switches set, the later pass finds the text equal to lastShaped_ and does nothing,
  // unless the text changed during the 2 seconds.
  if (isLateStart) StartTask(LateStart());
  if (isNormalText) FixedNormalText();
}

Task<> FixArabic3DText::LateStart() {
  co_await WaitSeconds{kLateStartSeconds};
  FixedNormalText();
}

void FixArabic3DText::OnTextUpdate(const std::string& value) {
  if (!label_) return;
  if (FixArabicText::IsArabicLocale()) {
    label_->text = text::ArabicFixer::Fix(value, showTashkeel, useHinduNumbers);
    lastShaped_ = label_->text;
    FixArabicText::ReverseLines(*label_, isAlignedToRight);
  } else {
    label_->text = value;
    // Undoes the negative spacing that an earlier Arabic text may have left on the label.
    FixArabicText::ReReverseLines(*label_, isAlignedToRight);
  }
}

void FixArabic3DText::FixedNormalText() {
  if (!label_) label_ = object().GetComponent<ui::Label>();
  if (!label_) return;
  // Shaping reorders the text, so shaping a shaped text would scramble it.
  if (label_->text.empty() || label_->text == lastShaped_) return;
  label_->text = text::ArabicFixer::Fix(label_->text, showTashkeel, useHinduNumbers);
  lastShaped_ = label_->text;
  FixArabicText::ReverseLines(*label_, isAlignedToRight);
}

}  // namespace kivo
