/*
 * Steps the selected language through a list and keeps the choice in the local store. Start
 * settles the index, from the store when a choice was saved and otherwise by matching the language
 * now selected, then shows its label object and selects it. A press moves the index on, saves and
 * selects through UpdateText, and reloads the scene, whose new Start reads the index back.
 */
#include "accounts/change_language_on_click.h"

#include <cctype>

#include "accounts/fix_arabic_text.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/text/arabic_fixer.h"
#include "engine/text/localization.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ChangeLanguageOnClick)

std::string ChangeLanguageOnClick::DidLoadLayout() {
  if (Languages.empty()) return "Languages needs at least one locale";
  // Labels and languages are paired by position, so unequal lists would leave a language without
  // its label. An empty list is allowed and means there are no label objects to switch.
  if (!languageTexts.empty() && languageTexts.size() != Languages.size())
    return "languageTexts needs one label object per entry of Languages";
  return {};
}

void ChangeLanguageOnClick::Start() {
  if (Languages.empty()) {
    log::Error("ChangeLanguageOnClick has no languages.");
    return;
  }
  const int count = static_cast<int>(Languages.size());
  LocalStore* store = LocalStore::Current();
  // A flag of its own marks a choice as saved, since index 0 is itself a valid choice.
  if (store && store->GetInt(keys::kSavedLanguage) == 1) {
    log::Info("saved");
    currentLanguageIndex = store->GetInt(keys::kCurrentLanguageIndex);
    // A stored index from a longer list must not reach past this one.
    if (currentLanguageIndex < 0 || currentLanguageIndex >= count) currentLanguageIndex = 0;
    ShowOnly(currentLanguageIndex);
  } else {
    log::Info("not saved");
    const std::string code = LanguageManager::SelectedCode();
    currentLanguageIndex = 0;
    // The locales found are compared, not the code strings, so two spellings that lead to one
    // locale match. The first match wins, and without one the index stays 0.
    for (int i = 0; i < count; ++i)
      if (text::Localization::Shared().FindLocale(Languages[static_cast<size_t>(i)].code) ==
          text::Localization::Shared().FindLocale(code)) {
        currentLanguageIndex = i;
        break;
      }
    ShowOnly(currentLanguageIndex);
    if (store) {
      store->SetString(keys::kQuestionsLanguage, code);
      store->SetInt(keys::kCurrentLanguageIndex, currentLanguageIndex);
      store->SetInt(keys::kSavedLanguage, 1);
      store->Save();
    }
  }
  Select(currentLanguageIndex);
}

void ChangeLanguageOnClick::OnClickLanguageText() {
  if (Languages.empty()) return;
  // With three languages the index runs 0, 1, 2 and then (2 + 1) % 3 = 0.
  currentLanguageIndex = (currentLanguageIndex + 1) % static_cast<int>(Languages.size());
  UpdateText();
  ReloadScene();
}

void ChangeLanguageOnClick::UpdateText() {
  if (Languages.empty()) return;
  const int count = static_cast<int>(Languages.size());
  // The index is a layout field and UpdateText can be bound directly, so the range is checked here
  // as well.
  if (currentLanguageIndex < 0 || currentLanguageIndex >= count) currentLanguageIndex = 0;
  if (LocalStore* store = LocalStore::Current()) {
    std::string code = Languages[static_cast<size_t>(currentLanguageIndex)].code;
    // Turns "en" into "EN". The cast to unsigned char is needed because toupper is undefined for
    // negative char values.
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    store->SetInt(keys::kCurrentLanguageIndex, currentLanguageIndex);
    store->SetInt(keys::kSavedLanguage, 1);
    store->SetString(keys::kQuestionsLanguage, code);
    store->Save();
  }
  Select(currentLanguageIndex);
  ShowOnly(currentLanguageIndex);
}

void ChangeLanguageOnClick::ReloadScene() {
  world().ReloadScene();
}

void ChangeLanguageOnClick::ShowOnly(int index) {
  for (size_t i = 0; i < languageTexts.size(); ++i)
    if (Object* o = languageTexts[i].Get()) o->SetActive(static_cast<int>(i) == index);
}

void ChangeLanguageOnClick::Select(int index) {
  // INDEX must lie within Languages, as there is no check here; Start and UpdateText bring it into
  // range before they call.
  const LocaleRef& locale = Languages[static_cast<size_t>(index)];
  if (!LanguageManager::SelectAndKeep(locale.code))
    log::Warning("Unknown language \"" + locale.code + "\".");
  if (ui::Label* label = myText.Get()) {
    const text::Locale* l = locale.Get();
    // A code without a locale shows as the code itself, so the label is not left with the previous
    // language's name.
    label->text = l ? FixArabicText::ConvertTextToArabic(l->name) : locale.code;
    label->rightToLeft = text::ArabicFixer::ContainsArabic(label->text);
  }
}

}  // namespace kivo
