/*
 * Switches the shop between coins and tickets by turning two sets of objects on and off. Start
 * shows coins; after that Update measures a swipe from touch down to touch up and calls the same
 * two tab methods as the layout's ops. Each hides one set before showing the other, and the show
 * step also records the tab and recolours both labels.
 */
#include "rooms/swipe_controller_shop.h"

#include <cmath>

#include "core/change_color_button.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/localization.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SwipeControllerShop)

namespace {

bool RightToLeft() {
  // With no language selected the reading direction counts as left to right.
  const text::Locale* l = text::Localization::Shared().Selected();
  return l && l->rightToLeft;
}

void SetAll(std::vector<Ref<Object>>& objects, bool active) {
  for (Ref<Object>& o : objects)
    if (o) o->SetActive(active);
}

}  // namespace

std::string SwipeControllerShop::DidLoadLayout() {
  if (threshHold < 0) return "threshHold must not be negative";
  return {};
}

void SwipeControllerShop::Start() {
  ShowCoinsTab();
}

void SwipeControllerShop::Update() {
  const Input& input = world().input();
  if (input.touchCount() == 0) return;
  const Touch& touch = input.GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    touchStartPosition = touch.position;
  } else if (touch.phase == TouchPhase::Ended) {
    float distance = touch.position.x - touchStartPosition.x;
    // The distance must exceed threshHold: at 150, a drag from x 400 to 250 does nothing, while
    // one to 240 (-160) shows coins, or tickets for a right-to-left language.
    if (std::abs(distance) <= static_cast<float>(threshHold)) return;
    bool toTheRight = distance > 0;
    if (RightToLeft()) toTheRight = !toTheRight;
    if (toTheRight)
      ShowTicketsTab();
    else
      ShowCoinsTab();
  }
}

void SwipeControllerShop::Showtickets() {
  SetAll(tickets, true);
  ticketsShown_ = true;
  if (ticketsParent) ticketsParent->ChangeColor(true);
  if (coinsParent) coinsParent->ChangeColor(false);
}

void SwipeControllerShop::Hidetickets() {
  SetAll(tickets, false);
}

void SwipeControllerShop::Showcoins() {
  SetAll(coins, true);
  ticketsShown_ = false;
  if (coinsParent) coinsParent->ChangeColor(true);
  if (ticketsParent) ticketsParent->ChangeColor(false);
}

void SwipeControllerShop::Hidecoins() {
  SetAll(coins, false);
}

void SwipeControllerShop::ShowTicketsTab() {
  Hidecoins();
  Showtickets();
}

void SwipeControllerShop::ShowCoinsTab() {
  Hidetickets();
  Showcoins();
}

}  // namespace kivo
