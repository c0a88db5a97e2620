#pragma once
// What a reward gives: coins, tickets or a prize.

#include "engine/runtime/enum_names.h"

namespace kivo {

enum class RewardTypes { coin = 0, ticket = 1, prize = 2 };

KIVO_ENUM_NAMES(RewardTypes, coin, ticket, prize)

}  // namespace kivo
