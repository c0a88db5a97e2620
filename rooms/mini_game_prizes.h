#pragma once
// The prize tables of the wheel and the scratch cards: the designer's data files
// assets/data/wheel.json and scratch.json, which kivo-server reads too, so what the screens
// show and draw is what the backend pays. Each file holds the game's name, its attempts, its
// refill price in coins and its prizes (an amount, a currency COIN, TICKET or NONE, a weight).
//
// A table is checked as it is read: a report names only the amount, so within one game an
// amount stands in one currency, and no prize kind exists that the report could not carry;
// there is at least one prize, weights are 0 or more and not all 0; NONE goes with the
// amount 0 and only with it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/participation_method.h"
#include "engine/runtime/enum_names.h"
#include "rooms/reward_types.h"

namespace kivo {

class RandomStream;

enum class MiniGameType { KivoWheel = 0, Scratch = 1 };
KIVO_ENUM_NAMES(MiniGameType, KivoWheel, Scratch)

// The backend's name of a game: "Kivo Wheel", "Scratch and win".
std::string_view MiniGameName(MiniGameType type);

struct MiniGamePrize {
  int amount = 0;
  ParticipationMethod currency = ParticipationMethod::none;  // none: no prize
  double weight = 0;
};

struct MiniGamePrizes {
  std::string miniGameName;
  int numberOfAttempts = 0;
  int refillCost = 0;
  std::vector<MiniGamePrize> prizes;

  // The first prize whose running sum of weights exceeds DRAW, a number in [0, sum of
  // weights): a prize of weight 0 is never taken. -1 when no weight is positive.
  int PickByDraw(double draw) const;
  // A weighted draw from the stream.
  int Draw(RandomStream& random) const;
};

// Reads and checks one table; none, with the reason in ERROR, when it is unusable.
std::optional<MiniGamePrizes> ParseMiniGamePrizes(std::string_view text, MiniGameType type,
                                                  std::string& error);
// The table of TYPE from the assets folder ASSETSDIR (data/wheel.json, data/scratch.json);
// none, with the reason in ERROR, when it is missing or unusable.
std::optional<MiniGamePrizes> LoadMiniGamePrizes(const std::string& assetsDir, MiniGameType type,
                                                 std::string& error);

// A wheel piece's kind for a prize of the table: tickets are tickets, coins and no prize are
// coins (a no-prize piece reports 0 and is paid nothing).
RewardTypes RewardTypeOf(ParticipationMethod currency);
// The picture of a prize of the table: a coin, a ticket, or a star for no prize.
std::string PrizePicture(ParticipationMethod currency);

}  // namespace kivo
