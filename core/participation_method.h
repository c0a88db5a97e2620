#pragma once
// The currency of a room entry, of a conversion and of a scratch prize.

namespace kivo {

enum class ParticipationMethod { none = 0, KivoCoins = 1, KivoTickets = 2 };

}  // namespace kivo
