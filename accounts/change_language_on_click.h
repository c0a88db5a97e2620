#pragma once
// The language button: each press moves to the next language of its list (from the last back
// to the first), keeps the choice, and reloads the screen so that every text is drawn in the
// new language. Only the label object of the current language shows.
//
// Layout:
//   {"type": "ChangeLanguageOnClick", "Languages": ["EN", "FR", "AR"],
//    "languageTexts": ["@./English", "@./French", "@./Arabic"]}
// and the button's onClick bound to "OnClickLanguageText".
#include <vector>

#include "accounts/language_manager.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Label;
}

class ChangeLanguageOnClick : public Component {
  KIVO_COMPONENT(ChangeLanguageOnClick)
 public:
  std::vector<LocaleRef> Languages;  // in the order the button cycles through them
  // One label object per language, in the same order (may be empty).
  std::vector<Ref<Object>> languageTexts;
  int currentLanguageIndex = 0;
  // Optional: shows the current language's display name.
  Ref<ui::Label> myText;

  template <class V>
  void Fields(V& v) {
    v.Field("Languages", Languages);
    v.Field("languageTexts", languageTexts);
    v.Field("currentLanguageIndex", currentLanguageIndex);
    v.Field("myText", myText);
    v.Op("OnClickLanguageText", &ChangeLanguageOnClick::OnClickLanguageText);
    v.Op("UpdateText", &ChangeLanguageOnClick::UpdateText);
    v.Op("ReloadScene", &ChangeLanguageOnClick::ReloadScene);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void OnClickLanguageText();
  // Keeps the current index and language, selects it and shows its label object.
  void UpdateText();
  void ReloadScene();

 private:
  void ShowOnly(int index);
  void Select(int index);
};

}  // namespace kivo
