/*
 * Requests a balance refresh whenever the marker is enabled, and flags a coin reward.
 */
#include "rooms/coin_marker.h"

#include "engine/runtime/registry.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(CoinMarker)

void CoinMarker::OnEnable() {
  MoneyManager::UpdateMoney();
  if (myRewardType == RewardTypes::coin) isCoin = true;
}

}  // namespace kivo
