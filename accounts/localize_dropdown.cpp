/*
 * Rebuilds a Dropdown's options in the selected language at start and on locale changes while
 * enabled. Follow subscribes to the shared Localization, OnDisable drops the subscription, and
 * OnEnable renews it and rebuilds if the locale code no longer equals currentLocale. The texts
 * come from whatever Localization has selected; the code given to UpdateDropdown is only recorded.
 */
#include "accounts/localize_dropdown.h"

#include "accounts/fix_arabic_text.h"
#include "accounts/language_manager.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/dropdown.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(LocalizeDropdown)

std::string LocalizeDropdown::DidLoadLayout() {
  if (!object().GetComponent<ui::Dropdown>()) return "needs a Dropdown on the same object";
  return {};
}

void LocalizeDropdown::Start() {
  started_ = true;
  Follow();
  UpdateDropdown(LanguageManager::SelectedCode());
}

void LocalizeDropdown::OnEnable() {
  // Before Start there is nothing to catch up with: Start subscribes and builds the list itself.
  if (!started_) return;
  Follow();
  // The language may have changed while the list was hidden.
  if (currentLocale != LanguageManager::SelectedCode())
    UpdateDropdown(LanguageManager::SelectedCode());
}

void LocalizeDropdown::OnDisable() {
  subscription_.Reset();
}

void LocalizeDropdown::Follow() {
  Ref<LocalizeDropdown> self(this);
  subscription_ =
      text::LocaleSubscription(text::Localization::Shared(), [self](const text::Locale& l) {
        // The Ref is tested because a notification may find the component gone.
        if (self) self->UpdateDropdown(l.code);
      });
}

std::vector<std::string> LocalizeDropdown::GetLocalizedMonthNames() const {
  std::vector<std::string> names;
  names.reserve(options.size());
  for (const auto& option : options) names.push_back(text::Localization::Shared().Get(option.text));
  return names;
}

void LocalizeDropdown::UpdateDropdown(std::string locale) {
  if (!dropdown_) dropdown_ = object().GetComponent<ui::Dropdown>();
  if (!dropdown_) {
    log::Error("LocalizeDropdown needs a Dropdown on " + object().Path() + ".");
    return;
  }
  // Read before the options are cleared and put back without notifying, so a change of language
  // does not pass for a new choice.
  selectedOptionIndex = dropdown_->value();
  dropdown_->ClearOptions();
  std::vector<ui::OptionData> shown;
  shown.reserve(options.size());
  for (const auto& option : options)
    shown.push_back(
        {FixArabicText::ConvertTextToArabic(text::Localization::Shared().Get(option.text)),
         option.sprite});
  dropdown_->AddOptions(shown);
  dropdown_->SetValueWithoutNotify(selectedOptionIndex);
  dropdown_->RefreshShownValue();
  currentLocale = std::move(locale);
}

}  // namespace kivo
