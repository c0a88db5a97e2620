#pragma once
// The interface language: the locale chosen earlier (kept in the local store as its display
// name under "appLanguage") is selected again when a screen starts.
//
// Layout: {"type": "LanguageManager"} (the three locales default to "EN", "AR" and "FR";
// "SetLanguage" can be bound with a locale code as argument).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/runtime/component.h"

namespace kivo {

class LayoutBuild;
namespace text {
struct Locale;
}

// A locale named by its code in layouts ("EN"); a code that no locale file gives refuses the
// layout.
struct LocaleRef {
  std::string code;

  // The loaded locale, or null.
  const text::Locale* Get() const;
  static bool FromLayout(const nlohmann::json& j, LocaleRef& out, LayoutBuild& build,
                         std::string& error);
  template <class V>
  void Fields(V& v) {
    v.Field("code", code);
  }
};

class LanguageManager : public Component {
  KIVO_COMPONENT(LanguageManager)
 public:
  LocaleRef localeEN{"EN"};
  LocaleRef localeAR{"AR"};
  LocaleRef localeFR{"FR"};

  template <class V>
  void Fields(V& v) {
    v.Field("localeEN", localeEN);
    v.Field("localeAR", localeAR);
    v.Field("localeFR", localeFR);
    v.Op("SetLanguage", &LanguageManager::SetLanguage);
  }
  void Start() override;

  // Selects the locale with this code and keeps its display name under "appLanguage".
  void SetLanguage(std::string code);

  // What every language choice does: select the locale and keep its display name, so that
  // the next screen's LanguageManager selects it again. False for an unknown code.
  static bool SelectAndKeep(std::string_view code);
  // The selected locale's code in upper case ("" before any locale is loaded).
  static std::string SelectedCode();
};

}  // namespace kivo
