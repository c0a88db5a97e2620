/*
 * Keeps the power-up flags as one JSON text in the local store. Buy and UseUp load the whole set,
 * change one flag in that copy and write the whole set back, so the other flags keep their values.
 * Write only sets the string; its callers do the saving. The coins live in MoneyManager, whose
 * balance Buy checks before and after spending.
 */
#include "games/quiz/power_ups.h"

#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/store/local_store.h"
#include "rooms/money_manager.h"

namespace kivo {

// The name must match exactly, case and punctuation included. The pointer leads into this object,
// so a change through it reaches the store only when Write is called.
int* BrainkoPowerUps::FlagOf(std::string_view bonusName) {
  if (bonusName == "Boost Time") return &boostTime;
  if (bonusName == "Change Question") return &changeQuestion;
  if (bonusName == "Double Score") return &doubleScore;
  if (bonusName == "Fifty/Fifty") return &fiftyFifty;
  if (bonusName == "Freeze Time") return &freezeTime;
  if (bonusName == "Second Chance") return &secondChance;
  return nullptr;
}

// FromJson reads this text back through the names given in Fields, so a key changed here must
// change there too.
std::string PowerUpOwnership::Text(const BrainkoPowerUps& f) {
  auto n = [](int v) { return std::to_string(v); };
  return Join({R"({"BrainkoPowerUps": {"boostTime": )", n(f.boostTime), R"(, "doubleScore" : )",
               n(f.doubleScore), ",\r\n        \"fiftyFifty\" : ", n(f.fiftyFifty),
               ",\r\n        \"changeQuestion\" : ", n(f.changeQuestion),
               ",\r\n        \"freezeTime\" : ", n(f.freezeTime),
               ",\r\n        \"secondChance\" : ", n(f.secondChance), "}}"});
}

BrainkoPowerUps PowerUpOwnership::Load(LocalStore& store) {
  // With no stored text this writes and saves one, so even an Owned query can change the store.
  if (!store.HasKey(keys::kPowerUps)) {
    BrainkoPowerUps none;
    store.SetString(keys::kPowerUps, Text(none));
    store.Save();
    return none;
  }
  auto read = FromJson<PowerUps>(store.GetString(keys::kPowerUps));
  if (!read) {
    log::Error(Join({"The stored power-ups do not read; none is owned: ", read.error}));
    return {};
  }
  return read->brainkoPowerUps;
}

bool PowerUpOwnership::Owned(LocalStore& store, std::string_view bonusName) {
  BrainkoPowerUps flags = Load(store);
  const int* flag = flags.FlagOf(bonusName);
  return flag && *flag == 1;
}

void PowerUpOwnership::Write(LocalStore& store, const BrainkoPowerUps& flags) {
  store.SetString(keys::kPowerUps, Text(flags));
}

PowerUpOwnership::BuyResult PowerUpOwnership::Buy(LocalStore& store, std::string_view bonusName,
                                                  int cost) {
  BrainkoPowerUps flags = Load(store);
  int* flag = flags.FlagOf(bonusName);
  if (!flag) return BuyResult::UnknownName;
  if (*flag == 1) return BuyResult::AlreadyOwned;
  // Checked before anything is written, so a shortfall leaves the stored flags as they were.
  if (MoneyManager::coins < cost) {
    log::Info("Not enough Money");
    return BuyResult::NotEnoughCoins;
  }
  // The ownership is written first, unsaved; the wallet's journal entry then saves both in one
  // commit.
  *flag = 1;
  Write(store, flags);
  const int before = MoneyManager::coins;
  MoneyManager::RemoveCoins(cost, Join({bonusName, ":Bonus"}));
  // A refusal is recognised by an unchanged balance. A cost of 0 leaves it unchanged too, hence
  // the second test: a free power-up still counts as bought.
  if (MoneyManager::coins == before && cost > 0) {
    // The wallet refused after all: take the ownership back.
    *flag = 0;
    Write(store, flags);
    store.Save();
    return BuyResult::NotEnoughCoins;
  }
  store.Save();
  return BuyResult::Bought;
}

bool PowerUpOwnership::UseUp(LocalStore& store, std::string_view bonusName) {
  BrainkoPowerUps flags = Load(store);
  int* flag = flags.FlagOf(bonusName);
  if (!flag || *flag != 1) return false;
  *flag = 0;
  Write(store, flags);
  // The cleared flag is saved before true is returned, so the caller applies the effect only after
  // the power-up is spent.
  store.Save();
  return true;
}

}  // namespace kivo
