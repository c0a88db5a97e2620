/*
 * Checks how owned power-ups are stored, bought and used up. Ownership is one JSON text in the
 * local store with a 0 or 1 for each power-up, while the coins are a static count that the fixture
 * resets around each test. Buying changes both and writes a history entry; using up clears the
 * flag again.
 */
#include "games/quiz/power_ups.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/store_keys.h"
#include "rooms/money_manager.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

class PowerUpsTest : public ::testing::Test {
 protected:
  PowerUpsTest() { MoneyManager::ResetRunState(); }
  ~PowerUpsTest() override { MoneyManager::ResetRunState(); }
  Harness h;
};

}  // namespace

// The text is compared character by character, with its uneven spaces and \r\n line ends, so a
// change of layout fails here even if the JSON still means the same.
TEST_F(PowerUpsTest, TheStoredTextIsLaidOutAsTheProductWritesIt) {
  BrainkoPowerUps flags;
  flags.boostTime = 1;
  flags.secondChance = 1;
  EXPECT_EQ(PowerUpOwnership::Text(flags),
            "{\"BrainkoPowerUps\": {\"boostTime\": 1, \"doubleScore\" : 0,\r\n"
            "        \"fiftyFifty\" : 0,\r\n"
            "        \"changeQuestion\" : 0,\r\n"
            "        \"freezeTime\" : 0,\r\n"
            "        \"secondChance\" : 1}}");
  // It reads back as ordinary JSON, the outer key in any case.
  EXPECT_EQ(nlohmann::json::parse(PowerUpOwnership::Text(flags))["BrainkoPowerUps"]["boostTime"],
            1);
  h.store().SetString(keys::kPowerUps, R"({"brainkopowerups": {"fiftyFifty": 1}})");
  EXPECT_TRUE(PowerUpOwnership::Owned(h.store(), "Fifty/Fifty"));
  // A text that does not read owns nothing.
  h.store().SetString(keys::kPowerUps, "{broken");
  EXPECT_FALSE(PowerUpOwnership::Owned(h.store(), "Fifty/Fifty"));
}

// Merely asking about ownership on an empty store writes the text with every flag at 0, so later
// reads find a full record.
TEST_F(PowerUpsTest, TheFirstRunStoresNothingOwned) {
  EXPECT_FALSE(PowerUpOwnership::Owned(h.store(), "Boost Time"));
  EXPECT_EQ(h.store().GetString(keys::kPowerUps), PowerUpOwnership::Text({}));
}

TEST_F(PowerUpsTest, BuyingSpendsCoinsAndGivesOwnershipInOneSave) {
  using R = PowerUpOwnership::BuyResult;
  MoneyManager::coins = 50;
  // A price of 51 against 50 coins is refused, and a refusal must leave both the coins and the
  // history untouched.
  EXPECT_EQ(PowerUpOwnership::Buy(h.store(), "Fifty/Fifty", 51), R::NotEnoughCoins);
  EXPECT_EQ(MoneyManager::coins, 50);
  EXPECT_FALSE(h.store().HasKey(keys::kUserKivocoinsHistory));
  // Exactly the cost is enough.
  EXPECT_EQ(PowerUpOwnership::Buy(h.store(), "Fifty/Fifty", 50), R::Bought);
  EXPECT_EQ(MoneyManager::coins, 0);
  EXPECT_EQ(PowerUpOwnership::Buy(h.store(), "Fifty/Fifty", 50), R::AlreadyOwned);
  // An unknown name is turned down even at a price of 0, which any balance could pay.
  EXPECT_EQ(PowerUpOwnership::Buy(h.store(), "Free Lunch", 0), R::UnknownName);
  EXPECT_EQ(
      h.store().GetString(keys::kUserKivocoinsHistory),
      R"({"fee":50, "paymentType":"KIVOCOIN", "operation":"sub", "description":"Fifty/Fifty:Bonus"})");
  // Both are on disk together: a restart keeps the coins' entry and the ownership.
  h.ReopenStore();
  EXPECT_TRUE(PowerUpOwnership::Owned(h.store(), "Fifty/Fifty"));
  EXPECT_NE(h.store().GetString(keys::kUserKivocoinsHistory), "");
}

TEST_F(PowerUpsTest, APowerUpIsUsedUpByTheFirstPress) {
  MoneyManager::coins = 100;
  for (const char* name : {"Boost Time", "Change Question", "Double Score", "Fifty/Fifty",
                           "Freeze Time", "Second Chance"}) {
    ASSERT_EQ(PowerUpOwnership::Buy(h.store(), name, 10), PowerUpOwnership::BuyResult::Bought);
    EXPECT_TRUE(PowerUpOwnership::UseUp(h.store(), name)) << name;
    EXPECT_FALSE(PowerUpOwnership::UseUp(h.store(), name)) << name;  // the second press
    EXPECT_FALSE(PowerUpOwnership::Owned(h.store(), name)) << name;
  }
  // Six purchases at 10 coins leave 40 of the 100: using a power-up up costs nothing and gives
  // nothing back.
  EXPECT_EQ(MoneyManager::coins, 40);
  EXPECT_EQ(h.store().GetString(keys::kPowerUps), PowerUpOwnership::Text({}));
}

}  // namespace kivo::test
