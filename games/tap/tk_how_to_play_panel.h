#pragma once
// The how-to-play pages (`TKHowToPlayPanel`): one page shows at a time; shown, the panel starts
// at the first; NextImage moves on, from the last back to the first.
//
// Layout: {"type": "TKHowToPlayPanel", "images": ["@./Page1", "@./Page2", "@./Page3"]}
#include <string>
#include <vector>

#include "engine/runtime/component.h"

namespace kivo {

class TKHowToPlayPanel : public Component {
  KIVO_COMPONENT(TKHowToPlayPanel)
 public:
  std::vector<Ref<Object>> images;
  int currentIndex = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("images", images);
    v.Op("NextImage", &TKHowToPlayPanel::NextImage);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void NextImage();
};

}  // namespace kivo
