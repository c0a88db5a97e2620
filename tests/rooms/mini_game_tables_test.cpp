// The wheel and the scratch cards show what kivo-server pays: both read the same data files,
// and this compares what each makes of them.
#include <gtest/gtest.h>

#include "rooms/demo.h"
#include "rooms/mini_game_prizes.h"
#include "server/tables.h"
#include "tests/support/harness.h"

namespace kivo::test {

TEST(MiniGameTables, TheClientsPiecesAndCardsAreTheServersPrizes) {
  Harness h;
  std::string error;
  auto server = server::LoadTables(std::string(KIVO_ASSETS_DIR) + "/data", error);
  ASSERT_TRUE(server) << error;
  ASSERT_EQ(server->miniGames.size(), 2u);
  const std::pair<MiniGameType, const server::MiniGame*> games[] = {
      {MiniGameType::KivoWheel, &server->miniGames[0]},
      {MiniGameType::Scratch, &server->miniGames[1]}};
  for (auto [type, paid] : games) {
    SCOPED_TRACE(paid->name);
    auto shown = LoadMiniGamePrizes(KIVO_ASSETS_DIR, type, error);
    ASSERT_TRUE(shown) << error;
    EXPECT_EQ(shown->miniGameName, paid->name);
    EXPECT_EQ(shown->refillCost, paid->refillCost);
    EXPECT_EQ(shown->numberOfAttempts, paid->attempts);
    ASSERT_EQ(shown->prizes.size(), paid->prizes.size());
    std::vector<ui::WheelPiece> pieces = Demo::PiecesFor(*shown, "-");
    for (size_t i = 0; i < shown->prizes.size(); ++i) {
      const MiniGamePrize& c = shown->prizes[i];
      const server::Prize& s = paid->prizes[i];
      const char* currency = c.currency == ParticipationMethod::KivoCoins     ? "COIN"
                             : c.currency == ParticipationMethod::KivoTickets ? "TICKET"
                                                                              : "NONE";
      EXPECT_EQ(c.amount, s.amount) << i;
      EXPECT_EQ(currency, s.currency) << i;
      EXPECT_EQ(c.weight, s.weight) << i;
      // What the wheel draws and reports is a prize the server can pay.
      EXPECT_EQ(pieces[i].Amount, s.amount) << i;
      EXPECT_EQ(pieces[i].Chance > 0, paid->Drawable(pieces[i].Amount) != nullptr) << i;
      EXPECT_EQ(pieces[i].myRewardType == RewardTypes::ticket, s.currency == "TICKET") << i;
    }
  }
}

}  // namespace kivo::test
