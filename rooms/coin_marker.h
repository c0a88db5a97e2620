#pragma once
// A reward's marker: when shown, the counters are refreshed from the backend so that they
// show the balances after the reward.
//
// Layout: {"type": "CoinMarker", "myRewardType": 0}  (0 coin, 1 ticket, 2 prize)
#include "engine/runtime/component.h"
#include "rooms/reward_types.h"

namespace kivo {

class CoinMarker : public Component {
  KIVO_COMPONENT(CoinMarker)
 public:
  RewardTypes myRewardType = RewardTypes::coin;
  bool isCoin = false;

  template <class V>
  void Fields(V& v) {
    v.Field("myRewardType", myRewardType);
    v.Field("isCoin", isCoin);
  }
  void OnEnable() override;
};

}  // namespace kivo
