#pragma once
// The quiz's first-time introduction on the level screen: until the player has finished it
// once ("tutoBrainko" 1, kept across sign-out), the tutorial shows its pages over the screen;
// afterwards the power-up shop shows instead. Its pages go forward with "Next" and the last
// one's press finishes it.
//
// Layout: {"type": "BrainkoTutorialManager", "tutorialCanvas": "@Canvas/Tutorial",
//          "buyBonusPanel": "@Canvas/Shop", "pages": ["@Canvas/Tutorial/Card/Page1", ...],
//          "showOnStart": true}
//         with the tutorial's button bound to {"op": "NextPage"}.
#include <vector>

#include "engine/runtime/component.h"

namespace kivo {

class BrainkoTutorialManager : public Component {
  KIVO_COMPONENT(BrainkoTutorialManager)
 public:
  Ref<Object> tutorialCanvas;
  Ref<Object> buyBonusPanel;
  std::vector<Ref<Object>> pages;
  // The level screen opens on the tutorial (or the shop) by itself.
  bool showOnStart = false;

  template <class V>
  void Fields(V& v) {
    v.Field("tutorialCanvas", tutorialCanvas);
    v.Field("buyBonusPanel", buyBonusPanel);
    v.Field("pages", pages);
    v.Field("showOnStart", showOnStart);
    v.Op("ShowTutorial", &BrainkoTutorialManager::ShowTutorial);
    v.Op("FinishedTutorial", &BrainkoTutorialManager::FinishedTutorial);
    v.Op("NextPage", &BrainkoTutorialManager::NextPage);
  }
  void Start() override;

  void ShowTutorial();
  // Stores that the tutorial is done; the tutorial closes and the shop shows.
  void FinishedTutorial();
  // The next page, or the end of the tutorial after the last one.
  void NextPage();
  int page() const { return page_; }

 private:
  void ShowPage(int i);
  int page_ = 0;
};

}  // namespace kivo
