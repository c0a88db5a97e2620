/*
 * Rewrites the label's text in place at each enable, with the converter that the selected language
 * code picks. The label's current text is the input, so a text set while it is showing waits for
 * the next enable. Any other code leaves the text alone.
 */
#include "accounts/translate_location.h"

#include "accounts/language_manager.h"
#include "accounts/location_converter.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TranslateLocation)

std::string TranslateLocation::DidLoadLayout() {
  if (!object().GetComponent<ui::Label>()) return "needs a Label on the same object";
  return {};
}

void TranslateLocation::OnEnable() {
  auto* label = object().GetComponent<ui::Label>();
  if (!label) return;
  const std::string code = LanguageManager::SelectedCode();
  if (code == "EN") {
    label->text = LocationConverter::ToEnglish(label->text);
  } else if (code == "AR") {
    label->text = LocationConverter::ToArabic(label->text);
  } else if (code == "FR") {
    label->text = LocationConverter::ToFrench(label->text);
  }
}

}  // namespace kivo
