#pragma once
// One on-screen balance: the wallet's coins on an object tagged "CoinsText", its tickets on
// one tagged "TicketsText". It writes the balance into the object's label, after playing the
// gain or spending animation of a counter animation on the object or above it.
//
// Layout, on the counter object next to its label: {"type": "BalanceCounter"}.
#include "core/counter.h"

namespace kivo {

class BalanceCounter : public Counter {
  KIVO_COMPONENT(BalanceCounter)
 public:
  template <class V>
  void Fields(V&) {}
  std::string DidLoadLayout() override;

  void ShowBalance(int amount) override;
  // The wallet's balance of this counter's currency.
  int Balance() const;
};

}  // namespace kivo
