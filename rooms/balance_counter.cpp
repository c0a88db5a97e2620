/*
 * Shows one wallet balance in a label, with the object's tag choosing the currency. DidLoadLayout
 * admits just the two tags, so Balance can take whatever is not tickets as coins.
 */
#include "rooms/balance_counter.h"

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/label.h"
#include "rooms/buy_coins_tickets_animation.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(BalanceCounter)

std::string BalanceCounter::DidLoadLayout() {
  const std::string& tag = object().tag();
  if (tag != Counters::kCoinsTag && tag != Counters::kTicketsTag)
    return "a balance counter's object must be tagged CoinsText or TicketsText";
  return {};
}

int BalanceCounter::Balance() const {
  return object().tag() == Counters::kTicketsTag ? MoneyManager::tickets : MoneyManager::coins;
}

void BalanceCounter::ShowBalance(int amount) {
  auto* label = object().GetComponent<ui::Label>();
  if (!label) return;
  // The amount only picks the animation; the label gets the wallet's full balance, so the wallet
  // must be updated before this call.
  if (amount != 0)
    if (auto* animation = object().GetComponentInParent<BuyCoinsTicketsAnimation>()) {
      if (amount < 0)
        animation->SubstractAnimation(amount);
      else
        animation->AddAnimation(amount);
    }
  label->SetText(std::to_string(Balance()));
}

}  // namespace kivo
