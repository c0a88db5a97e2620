/*
 * Selects the interface language and writes the choice back to the local store. SetLanguage goes
 * through SelectAndKeep, which switches the shared Localization first and then stores the selected
 * locale's display name, although callers pass a code. Start does the reverse: it compares the
 * stored name with the names of the three configured locales to find the code to select.
 */
#include "accounts/language_manager.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "core/store_keys.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(LanguageManager)

const text::Locale* LocaleRef::Get() const {
  return text::Localization::Shared().FindLocale(code);
}

bool LocaleRef::FromLayout(const nlohmann::json& j, LocaleRef& out, LayoutBuild&,
                           std::string& error) {
  if (!j.is_string()) {
    error = "expected a locale code such as \"EN\"";
    return false;
  }
  // Assigned before the lookup because Get searches by the code held in out.
  out.code = j.get<std::string>();
  if (!out.Get()) {
    error = "no locale file gives the locale \"" + out.code + "\"";
    return false;
  }
  return true;
}

std::string LanguageManager::SelectedCode() {
  std::string code = text::Localization::Shared().SelectedCode();
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return code;
}

bool LanguageManager::SelectAndKeep(std::string_view code) {
  auto& localization = text::Localization::Shared();
  if (!localization.SelectLocale(code)) return false;
  const text::Locale* selected = localization.Selected();
  // The switch has succeeded by now, so a missing store loses only the memory of it and the result
  // is still true.
  if (LocalStore* store = LocalStore::Current(); store && selected) {
    store->SetString(keys::kAppLanguage, selected->name);
    store->Save();
  } else if (!store) {
    log::Warning("No local store: the language choice is not kept.");
  }
  return true;
}

void LanguageManager::Start() {
  LocalStore* store = LocalStore::Current();
  std::string stored = store ? store->GetString(keys::kAppLanguage) : std::string();
  for (const LocaleRef* locale : {&localeEN, &localeFR, &localeAR}) {
    const text::Locale* l = locale->Get();
    if (l && !stored.empty() && l->name == stored) {
      text::Localization::Shared().SelectLocale(l->code);
      break;
    }
  }
  // Runs even when no stored name matched: whichever locale is selected by then has its name
  // stored.
  SetLanguage(SelectedCode());
}

void LanguageManager::SetLanguage(std::string code) {
  if (!SelectAndKeep(code)) log::Warning("Unknown language \"" + code + "\".");
}

}  // namespace kivo
