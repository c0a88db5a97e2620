#pragma once
// The currency of a room entry, of a conversion and of a scratch prize.

#include "engine/runtime/enum_names.h"

namespace kivo {

enum class ParticipationMethod { none = 0, KivoCoins = 1, KivoTickets = 2 };

KIVO_ENUM_NAMES(ParticipationMethod, none, KivoCoins, KivoTickets)

}  // namespace kivo
