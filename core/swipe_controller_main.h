#pragma once
// The main screen's three room tabs (new rooms, current rooms, closed rooms): a horizontal
// swipe inside the swipe area moves to the neighbouring tab, wrapping round and skipping
// empty tabs; tab buttons choose one directly.
//
// Layout: {"type": "SwipeControllerMain", "newArrivals": ["@.../NewList", "@.../Tab/Line/Bar"],
//          "currentGames": [...], "closedGames": [...], "swipeThreshold": 120,
//          "swipeArea": "@...#RectTransform", "currentSetIndex": 0}
// Each set's second object sits two levels below its tab label (a ChangeColorButton).
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class RectTransform;
}

class SwipeControllerMain : public Component {
  KIVO_COMPONENT(SwipeControllerMain)
 public:
  static constexpr int kSetCount = 3;

  std::vector<Ref<Object>> newArrivals;
  std::vector<Ref<Object>> currentGames;
  std::vector<Ref<Object>> closedGames;
  int swipeThreshold = 100;  // canvas units
  Ref<ui::RectTransform> swipeArea;
  int currentSetIndex = 0;  // 0 new rooms, 1 current rooms, 2 closed rooms
  Vec2 startTouchPosition;
  // The three sets in tab order, taken when the tabs start.
  std::vector<std::vector<Ref<Object>>> objectSets;

  template <class V>
  void Fields(V& v) {
    v.Field("newArrivals", newArrivals);
    v.Field("currentGames", currentGames);
    v.Field("closedGames", closedGames);
    v.Field("swipeThreshold", swipeThreshold);
    v.Field("swipeArea", swipeArea);
    v.Field("currentSetIndex", currentSetIndex);
    v.Op("OnButtonClick", &SwipeControllerMain::OnButtonClick);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  // A tab button: make that set current and show it.
  void OnButtonClick(int setIndex);
  void ShowSet(int setIndex);

 private:
  void Swipe(int direction);
};

}  // namespace kivo
