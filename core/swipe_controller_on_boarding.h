#pragma once
// The introduction pages: a horizontal swipe (or the next control) slides the neighbouring
// page in from the side, and the page markers follow once the slide ends. On the last page
// the introduction's controls hide.
//
// Layout: {"type": "SwipeControllerOnBoarding", "myUiManager": "@UiManager#UiManager",
//          "pageObjects": [...], "dots": [...], "threshHold": 120, "animationTime": 0.35}
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo {

class UiManager;

class SwipeControllerOnBoarding : public Component {
  KIVO_COMPONENT(SwipeControllerOnBoarding)
 public:
  Ref<UiManager> myUiManager;
  std::vector<Ref<Object>> pageObjects;
  std::vector<Ref<Object>> dots;
  int currentIndex = 0;
  float threshHold = 100;      // canvas units
  float animationTime = 0.3f;  // seconds
  Vec2 startTouchPosition;

  template <class V>
  void Fields(V& v) {
    v.Field("myUiManager", myUiManager);
    v.Field("pageObjects", pageObjects);
    v.Field("dots", dots);
    v.Field("currentIndex", currentIndex);
    v.Field("threshHold", threshHold);
    v.Field("animationTime", animationTime);
    v.Op("ShowNextPage", &SwipeControllerOnBoarding::ShowNextPage);
    v.Op("ShowPreviousPage", &SwipeControllerOnBoarding::ShowPreviousPage);
  }
  std::string DidLoadLayout() override;
  void Update() override;

  void ShowNextPage();
  void ShowPreviousPage();

 private:
  // step +1: the next page, coming from the trailing side; -1: the previous one.
  void Turn(int step);
  UiManager* Manager() const;
};

}  // namespace kivo
