#pragma once
// The shop's two tabs, coin packs and ticket conversions: a horizontal swipe longer than
// threshHold canvas units switches them (to the right: tickets; to the left: coins; mirrored
// for right-to-left readers, whose tabs are laid out mirrored), and each tab label chooses its
// tab directly. The shown tab's label is highlighted, the other greyed.
//
// Layout: {"type": "SwipeControllerShop", "ticketsParent": "@...#ChangeColorButton",
//          "coinsParent": "@...#ChangeColorButton", "tickets": ["@..."], "coins": ["@..."],
//          "threshHold": 150}
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/runtime/object.h"

namespace kivo {

class ChangeColorButton;

class SwipeControllerShop : public Component {
  KIVO_COMPONENT(SwipeControllerShop)
 public:
  Vec2 touchStartPosition;
  Ref<ChangeColorButton> ticketsParent;
  Ref<ChangeColorButton> coinsParent;
  std::vector<Ref<Object>> tickets;
  std::vector<Ref<Object>> coins;
  int threshHold = 150;

  template <class V>
  void Fields(V& v) {
    v.Field("ticketsParent", ticketsParent);
    v.Field("coinsParent", coinsParent);
    v.Field("tickets", tickets);
    v.Field("coins", coins);
    v.Field("threshHold", threshHold);
    v.Op("Showtickets", &SwipeControllerShop::ShowTicketsTab);
    v.Op("Showcoins", &SwipeControllerShop::ShowCoinsTab);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  void Showtickets();
  void Hidetickets();
  void Showcoins();
  void Hidecoins();
  // One tab shown, the other hidden.
  void ShowTicketsTab();
  void ShowCoinsTab();
  bool ticketsShown() const { return ticketsShown_; }

 private:
  bool ticketsShown_ = false;
};

}  // namespace kivo
