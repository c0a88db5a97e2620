#pragma once
// The six power-ups' ownership, kept in the local store under "PowerUps" as the JSON text the
// product lays out byte for byte, and the two changes made to it: buying (coins and ownership
// in one save, so a kill between them cannot take the coins and give nothing) and using up
// (owned no more from the first press, so a second press in the same wait does nothing).
//
//   PowerUpOwnership::Buy(store, "Fifty/Fifty", 40);   // Bought, AlreadyOwned or NotEnoughCoins
//   if (PowerUpOwnership::UseUp(store, "Fifty/Fifty")) { ... apply the effect once }
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

class LocalStore;

struct BrainkoPowerUps {
  int boostTime = 0;
  int doubleScore = 0;
  int fiftyFifty = 0;
  int changeQuestion = 0;
  int freezeTime = 0;
  int secondChance = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("boostTime", boostTime);
    v.Field("doubleScore", doubleScore);
    v.Field("fiftyFifty", fiftyFifty);
    v.Field("changeQuestion", changeQuestion);
    v.Field("freezeTime", freezeTime);
    v.Field("secondChance", secondChance);
  }
  // The flag of a power-up by its `BonusName` ("Boost Time" ...); null for another name.
  int* FlagOf(std::string_view bonusName);
};

struct PowerUps {
  BrainkoPowerUps brainkoPowerUps;

  template <class V>
  void Fields(V& v) {
    v.Field("BrainkoPowerUps", brainkoPowerUps);
  }
};

class PowerUpOwnership {
 public:
  enum class BuyResult { Bought, AlreadyOwned, NotEnoughCoins, UnknownName };

  // The stored text of the six flags, laid out as the product writes it.
  static std::string Text(const BrainkoPowerUps& flags);
  // The stored flags. The first run stores the all-zero text; a stored text that does not read
  // counts as owning nothing (and is logged).
  static BrainkoPowerUps Load(LocalStore& store);
  // Whether the power-up named BONUSNAME is owned.
  static bool Owned(LocalStore& store, std::string_view bonusName);
  // Spends COST coins through the wallet's journal ("<name>:Bonus") and marks it owned.
  static BuyResult Buy(LocalStore& store, std::string_view bonusName, int cost);
  // Marks an owned power-up used; false when it was not owned (nothing to apply).
  static bool UseUp(LocalStore& store, std::string_view bonusName);

 private:
  static void Write(LocalStore& store, const BrainkoPowerUps& flags);
};

}  // namespace kivo
