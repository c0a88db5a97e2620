#pragma once
// What a reward gives: coins, tickets or a prize.

namespace kivo {

enum class RewardTypes { coin = 0, ticket = 1, prize = 2 };

}  // namespace kivo
