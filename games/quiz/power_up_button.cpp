/*
 * Shows one power-up as owned or for sale and passes its purchase to PowerUpOwnership. Start and a
 * completed purchase both go through InitializeButton, which reads the ownership afresh from the
 * store.
 */
#include "games/quiz/power_up_button.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "games/quiz/power_ups.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(myButtonPropreties)

std::string myButtonPropreties::DidLoadLayout() {
  // The default flags serve only to test the name against FlagOf, so an unknown BonusName is
  // reported when the layout loads.
  BrainkoPowerUps probe;
  if (!probe.FlagOf(BonusName)) return "BonusName must name one of the six power-ups";
  if (BonusCost < 0) return "BonusCost must not be negative";
  return {};
}

void myButtonPropreties::Start() {
  InitializeButton();
}

void myButtonPropreties::InitializeButton() {
  LocalStore* store = LocalStore::Current();
  HasBeenUsedBefore = !(store && PowerUpOwnership::Owned(*store, BonusName));
  if (ClaimedSprite) ClaimedSprite->SetActive(!HasBeenUsedBefore);
  if (myCostText) {
    myCostText->SetText(std::to_string(BonusCost));
    myCostText->object().SetActive(HasBeenUsedBefore);
  }
}

void myButtonPropreties::BuyPowerUp() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  switch (PowerUpOwnership::Buy(*store, BonusName, BonusCost)) {
    case PowerUpOwnership::BuyResult::NotEnoughCoins:
      // An earlier message's wait is stopped first; left running, it would hide the message before
      // the new press had its full noMoneySeconds.
      StopAllTasks();
      StartTask(ShowNoMoney());
      return;
    case PowerUpOwnership::BuyResult::Bought:
      InitializeButton();
      return;
    default:
      return;
  }
}

Task<> myButtonPropreties::ShowNoMoney() {
  if (!noMoneyText) co_return;
  noMoneyText->SetActive(true);
  co_await WaitSeconds{noMoneySeconds};
  if (noMoneyText) noMoneyText->SetActive(false);
}

}  // namespace kivo
