/*
 * Moves through the introduction one page at a time, by swipe or by the two public page methods,
 * all of which end in Turn. Turn hides the old page at once, slides the new one in and leaves the
 * markers to the end of the slide. currentIndex is the position, copied to the manager's index on
 * each turn.
 */
#include "core/swipe_controller_on_boarding.h"

#include <algorithm>
#include <cmath>

#include "core/ui_manager.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/localization.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SwipeControllerOnBoarding)

namespace {

bool RightToLeft() {
  const text::Locale* l = text::Localization::Shared().Selected();
  return l && l->rightToLeft;
}

void Show(const std::vector<Ref<Object>>& list, int i, bool shown) {
  // Ignoring an index outside the list lets a layout without dots go through the same calls.
  if (i < 0 || i >= static_cast<int>(list.size())) return;
  if (auto& o = list[static_cast<size_t>(i)]) o->SetActive(shown);
}

}  // namespace

std::string SwipeControllerOnBoarding::DidLoadLayout() {
  if (threshHold < 0) return "threshHold must not be negative";
  if (animationTime < 0) return "animationTime must not be negative";
  if (!dots.empty() && dots.size() != pageObjects.size()) return "dots: one marker per page";
  return {};
}

UiManager* SwipeControllerOnBoarding::Manager() const {
  // The screen's own manager may have handed its role to the run's single one.
  return myUiManager ? myUiManager.Get() : UiManager::instance;
}

void SwipeControllerOnBoarding::Update() {
  const Input& input = world().input();
  if (input.touchCount() == 0) return;
  const Touch& touch = input.GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    startTouchPosition = touch.position;
  } else if (touch.phase == TouchPhase::Ended) {
    float distance = touch.position.x - startTouchPosition.x;
    if (std::abs(distance) <= threshHold) return;
    bool toRight = distance > 0;
    // Right-to-left readers turn pages the other way.
    if (RightToLeft()) toRight = !toRight;
    if (toRight)
      ShowPreviousPage();
    else
      ShowNextPage();
  }
}

void SwipeControllerOnBoarding::ShowNextPage() {
  Turn(+1);
}

void SwipeControllerOnBoarding::ShowPreviousPage() {
  Turn(-1);
}

void SwipeControllerOnBoarding::Turn(int step) {
  int count = static_cast<int>(pageObjects.size());
  if (count == 0) return;
  // Pages do not wrap: a step beyond either end changes nothing.
  if (step > 0 && currentIndex >= count - 1) return;
  if (step < 0 && currentIndex <= 0) return;
  int before = currentIndex;
  Show(pageObjects, before, false);
  // Matters when the layout sets currentIndex too high: with 3 pages and index 5, a step back
  // gives 4, clamped to 2.
  currentIndex = std::clamp(currentIndex + step, 0, count - 1);
  int now = currentIndex;
  if (UiManager* m = Manager()) m->index = now;
  Object* page = pageObjects[static_cast<size_t>(now)].Get();
  if (page) {
    page->SetActive(true);
    auto& rect = ui::RectOf(*page);
    // Falls back to the reference width while no parent width is known.
    float width = rect.lastParentSize().x > 0 ? rect.lastParentSize().x : ui::kReferenceSize.x;
    // The new page comes from the side the reader moves towards.
    float side = (step > 0) == !RightToLeft() ? 1.f : -1.f;
    Vec2 home = rect.anchoredPosition;
    // The target is always x = 0, not the present x, so a page caught in mid-slide still comes to
    // rest in place.
    home.x = 0;
    // With a width of 1000, the next page starts at 1000 for left-to-right readers and at -1000
    // for right-to-left ones.
    rect.anchoredPosition = {side * width, home.y};
    // The callback runs after Turn has returned, so it checks this reference in case the component
    // has gone by then.
    Ref<SwipeControllerOnBoarding> self(this);
    ui::RectTransform* r = &rect;
    anim::To(
        anim::TweenOwner(rect), [r] { return r->anchoredPosition; },
        [r](Vec2 p) { r->anchoredPosition = p; }, home, animationTime)
        .OnComplete([self, before, now, step] {
          if (!self) return;
          Show(self->dots, before, false);
          Show(self->dots, now, true);
          if (step < 0)
            if (UiManager* m = self->Manager()) m->HideButtons(false);
        });
  }
  // Runs as the slide to the last page starts, whereas the opposite call on a step back waits for
  // its slide to end.
  if (step > 0 && now == count - 1)
    if (UiManager* m = Manager()) m->HideButtons(true);
}

}  // namespace kivo
