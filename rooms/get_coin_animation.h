#pragma once
// The collect effect of a reward: when shown, each direct child shrinks to nothing while it
// flies to the coin counter (or the ticket counter), over two seconds.
//
// Layout: {"type": "GetCoinAnimation", "isTicket": false}; the counters are found by their
// names, "CoinsText" and "TicketsText", which are also their tags.
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

class GetCoinAnimation : public Component {
  KIVO_COMPONENT(GetCoinAnimation)
 public:
  static constexpr float kDuration = 2.0f;

  Ref<Object> coinsHolder;
  Ref<Object> ticketsHolder;
  bool isTicket = false;

  template <class V>
  void Fields(V& v) {
    v.Field("coinsHolder", coinsHolder);
    v.Field("ticketsHolder", ticketsHolder);
    v.Field("isTicket", isTicket);
  }
  void OnEnable() override;
};

}  // namespace kivo
