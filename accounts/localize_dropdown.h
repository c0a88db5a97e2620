#pragma once
// A drop-down list whose options follow the language: each option is a string-table entry,
// shown in the selected language (shaped for Arabic). The chosen index survives a change of
// language. Put it on the object of a Dropdown.
//
// Layout:
//   {"type": "LocalizeDropdown", "options": [{"text": {"table": "Months", "key": "january"}}, ...]}
#include <string>
#include <vector>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"
#include "engine/text/localization.h"
#include "engine/text/localized_string.h"

namespace kivo {

namespace ui {
class Dropdown;
}

struct LocalizedDropdownOption {
  text::LocalizedString text;
  SpriteRef sprite;
  template <class V>
  void Fields(V& v) {
    v.Field("text", text);
    v.Field("sprite", sprite);
  }
};

class LocalizeDropdown : public Component {
  KIVO_COMPONENT(LocalizeDropdown)
 public:
  std::vector<LocalizedDropdownOption> options;
  int selectedOptionIndex = 0;  // the chosen index, remembered across a rebuild
  std::string currentLocale;    // code of the language the options show

  template <class V>
  void Fields(V& v) {
    v.Field("options", options);
    v.Field("selectedOptionIndex", selectedOptionIndex);
    v.Op("UpdateDropdown", &LocalizeDropdown::UpdateDropdown);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // The options' texts in the current language, unshaped.
  std::vector<std::string> GetLocalizedMonthNames() const;
  // Rebuilds the list in the language with this code (the selected one), keeping the choice.
  void UpdateDropdown(std::string locale);

 private:
  void Follow();
  ui::Dropdown* dropdown_ = nullptr;
  bool started_ = false;
  text::LocaleSubscription subscription_;
};

}  // namespace kivo
