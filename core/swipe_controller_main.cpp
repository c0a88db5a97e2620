/*
 * Turns a finished touch into a step to the next filled tab, then switches the objects and label
 * colours of all three sets to match. Update judges the gesture, Swipe picks the set and ShowSet
 * applies it; a tab button skips the first two. They share currentSetIndex and objectSets, which
 * is filled by whichever of Start, Swipe or ShowSet runs first.
 */
#include "core/swipe_controller_main.h"

#include <cmath>

#include "core/change_color_button.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/localization.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SwipeControllerMain)

namespace {

bool RightToLeft() {
  const text::Locale* l = text::Localization::Shared().Selected();
  return l && l->rightToLeft;
}

}  // namespace

std::string SwipeControllerMain::DidLoadLayout() {
  if (swipeThreshold < 0) return "swipeThreshold must not be negative";
  if (currentSetIndex < 0 || currentSetIndex >= kSetCount)
    return "currentSetIndex must be 0, 1 or 2";
  return {};
}

void SwipeControllerMain::Start() {
  // Copies the lists, so later changes to the three fields do not reach the tabs.
  objectSets = {newArrivals, currentGames, closedGames};
  ShowSet(currentSetIndex);
}

void SwipeControllerMain::Update() {
  const Input& input = world().input();
  if (input.touchCount() == 0) return;
  const Touch& touch = input.GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    startTouchPosition = touch.position;
  } else if (touch.phase == TouchPhase::Ended) {
    float distance = touch.position.x - startTouchPosition.x;
    // The distance must exceed the threshold: at 100, a move of 100 is ignored.
    if (std::abs(distance) <= static_cast<float>(swipeThreshold)) return;
    // Only the point where the finger lifts is tested, not where it began.
    if (!swipeArea || !swipeArea->ContainsCanvasPoint(touch.position)) return;
    // The tabs are laid out mirrored for right-to-left readers, so the swipe turns with them.
    int direction = distance > 0 ? -1 : 1;
    if (RightToLeft()) direction = -direction;
    Swipe(direction);
  }
}

void SwipeControllerMain::Swipe(int direction) {
  if (objectSets.empty()) objectSets = {newArrivals, currentGames, closedGames};
  int next = currentSetIndex;
  for (int tries = 0; tries < kSetCount; ++tries) {
    // Adding kSetCount keeps the remainder from going negative: from 0 with -1, (0 - 1 + 3) % 3
    // gives 2. The third try lands on the current set again.
    next = (next + direction + kSetCount) % kSetCount;
    if (!objectSets[static_cast<size_t>(next)].empty()) break;
  }
  // Reached with an empty set only when all three are empty.
  if (objectSets[static_cast<size_t>(next)].empty()) return;
  currentSetIndex = next;
  ShowSet(currentSetIndex);
}

void SwipeControllerMain::OnButtonClick(int setIndex) {
  if (setIndex < 0 || setIndex >= kSetCount) return;
  currentSetIndex = setIndex;
  ShowSet(setIndex);
}

void SwipeControllerMain::ShowSet(int setIndex) {
  if (objectSets.empty()) objectSets = {newArrivals, currentGames, closedGames};
  for (size_t i = 0; i < objectSets.size(); ++i) {
    bool shown = static_cast<int>(i) == setIndex;
    for (auto& o : objectSets[i])
      if (o) o->SetActive(shown);
    // The tab label sits two levels above the set's second object.
    if (objectSets[i].size() < 2 || !objectSets[i][1]) continue;
    Object* label = objectSets[i][1]->parent();
    if (label) label = label->parent();
    if (auto* colour = label ? label->GetComponent<ChangeColorButton>() : nullptr)
      colour->ChangeColor(shown);
  }
}

}  // namespace kivo
