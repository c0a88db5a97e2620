#pragma once
// The comic strip shown before the first run: a press shows the next panel with its caption;
// the sixth panel starts a new page; after the last the tutorial opens. Left alone for ten
// seconds, the strip invites a tap.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo::zumbo {

class ComicStripManagerZumbo : public Component {
  KIVO_COMPONENT(ComicStripManagerZumbo)
 public:
  static constexpr float kIdleSeconds = 10;
  static constexpr int kPageSize = 5;

  std::vector<Ref<Object>> comicImages;
  std::vector<Ref<Object>> comicTexts;
  Ref<Object> displayText;
  Ref<Object> tapToPass;
  bool isTextChanging = false;
  float timeWithoutClick = 0;
  int currentIndex = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("comicImages", comicImages);
    v.Field("comicTexts", comicTexts);
    v.Field("tapToPass", tapToPass);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;
  void Advance();

 private:
  void ShowCurrent();
};

}  // namespace kivo::zumbo
