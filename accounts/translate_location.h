#pragma once
// A label showing a stored location in the selected language: each time it shows, its text
// becomes that location's name in English, Arabic or French.
//
// Layout: on a label's object, {"type": "TranslateLocation"}.
#include "engine/runtime/component.h"

namespace kivo {

class TranslateLocation : public Component {
  KIVO_COMPONENT(TranslateLocation)
 public:
  template <class V>
  void Fields(V&) {}
  std::string DidLoadLayout() override;
  void OnEnable() override;
};

}  // namespace kivo
