#pragma once
// A power-up control of the level screen (`myButtonPropreties` with `PowerUp`'s designer
// data): its name, its price in coins, the owned mark and the buy control. Buying spends the
// coins through the wallet's journal and stores the ownership in the same save.
//
// Layout: {"type": "myButtonPropreties", "BonusName": "Fifty/Fifty", "BonusCost": 40,
//          "ClaimedSprite": "@./Owned", "myCostText": "@./Cost#Label", "myBuyButton": "@.#Button",
//          "noMoneyText": "@Canvas/NoMoney"}
//         with the buy control's onClick bound to {"target": "@.#myButtonPropreties", "op":
//         "BuyPowerUp"}
#include <string>

#include "engine/runtime/component.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace kivo {

class myButtonPropreties : public Component {
  KIVO_COMPONENT(myButtonPropreties)
 public:
  std::string BonusName;
  int BonusCost = 0;
  // True while not owned.
  bool HasBeenUsedBefore = true;
  Ref<Object> ClaimedSprite;
  Ref<ui::Label> myCostText;
  Ref<ui::Button> myBuyButton;
  // The not-enough-coins message, shown for noMoneySeconds.
  Ref<Object> noMoneyText;
  float noMoneySeconds = 3;

  template <class V>
  void Fields(V& v) {
    v.Field("BonusName", BonusName);
    v.Field("BonusCost", BonusCost);
    v.Field("ClaimedSprite", ClaimedSprite);
    v.Field("myCostText", myCostText);
    v.Field("myBuyButton", myBuyButton);
    v.Field("noMoneyText", noMoneyText);
    v.Field("noMoneySeconds", noMoneySeconds);
    v.Op("BuyPowerUp", &myButtonPropreties::BuyPowerUp);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void BuyPowerUp();

 private:
  void InitializeButton();
  Task<> ShowNoMoney();
};

}  // namespace kivo
