#pragma once
// What a reward gives: coins, tickets or a prize. One enumeration for the wallet's reward
// markers and the prize wheel's pieces: the wheel's own.

#include "engine/ui/picker_wheel.h"

namespace kivo {

using RewardTypes = ui::RewardTypes;

}  // namespace kivo
