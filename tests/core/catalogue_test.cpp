#include <gtest/gtest.h>

#include "core/catalogue_readers.h"
#include "core/game_data.h"
#include "tests/support/harness.h"

namespace kivo::test {

TEST(Catalogue, LookupsSearchTheirListsInOrder) {
  Harness h;
  auto* data = h.world().CreateObject("Data")->AddComponent<GameData>();
  CatalogueReaders reader;
  data->newArrivals = GameData::Share(*reader.ParseRoom(
      R"([{"id": "r1", "gameName": "first"}, {"id": "r1", "gameName": "second"}, {"id": "R2"}])"));
  data->endlessGames = GameData::Share(*reader.ParseRoom(R"([{"id": "e1"}, {"id": "r2"}])"));
  data->currentGames = GameData::Share(*reader.ParseRoomWithScoreData(
      R"([{"id": "c1", "scoreData": {"currentLevel": 3, "score": 120}}])"));
  data->closedRooms = GameData::Share(*reader.ParseClosedRoom(
      R"([{"id": "x1", "listParticipant": [{"nickName": "Ana", "score": 9}]}])"));

  EXPECT_EQ(data->FindRoomById("r1")->gameName, "first");  // the first of two
  EXPECT_EQ(data->FindRoomById("e1")->id, "e1");           // endless after new rooms
  EXPECT_EQ(data->FindRoomById("r2")->id, "r2");           // exact case: "R2" is another id
  EXPECT_EQ(data->FindRoomById("c1"), nullptr);            // current rooms are not searched
  EXPECT_EQ(data->FindRoomWithScoreById("c1")->scoreData->currentLevel, 3);
  EXPECT_EQ(data->FindClosedRoomById("x1")->listParticipant->at(0).nickName, "Ana");
  EXPECT_EQ(data->FindClosedRoomById("nope"), nullptr);

  // A screen that kept a record keeps it, and its changes show through the catalogue.
  auto kept = data->FindRoomWithScoreById("c1");
  kept->scoreData->score = 500;
  EXPECT_EQ(data->FindRoomWithScoreById("c1")->scoreData->score, 500);
  data->currentGames.clear();
  EXPECT_EQ(kept->scoreData->score, 500);
}

TEST(Catalogue, ReadersHandleEmptyNullAndBrokenAnswers) {
  Harness h;
  CatalogueReaders reader;
  struct Case {
    const char* text;
    bool hasList;
    size_t size;
    const char* log;  // expected error line, or null for none
  } cases[] = {
      {"[]", true, 0, nullptr},
      {"null", false, 0, "Failed to parse games. Invalid JSON format."},
      {"", false, 0, "Failed to parse games. Invalid JSON format."},
      {"{not json", false, 0, "Failed to read a list answer"},
      {R"([{"ID": "a", "REGISTERFEECOIN": 50, "isplayed": true}, {"id": "b"}])", true, 2, nullptr},
  };
  for (auto& c : cases) {
    h.log().Clear();
    auto rooms = reader.ParseRoom(c.text);
    EXPECT_EQ(rooms.has_value(), c.hasList) << c.text;
    if (rooms) {
      EXPECT_EQ(rooms->size(), c.size);
    }
    if (c.log) {
      EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.log)) << c.text;
    } else {
      EXPECT_TRUE(h.log().Lines().empty()) << c.text;
    }
  }
  auto rooms = reader.ParseRoom(R"([{"ID": "a", "REGISTERFEECOIN": 50, "isplayed": true}])");
  EXPECT_EQ((*rooms)[0].id, "a");  // member names match whatever their letter case
  EXPECT_EQ((*rooms)[0].registerFeeCoin, 50);
  EXPECT_TRUE((*rooms)[0].isPlayed);
  EXPECT_FALSE((*rooms)[0].product.has_value());
  // The referral readers give no list for null, and say nothing.
  h.log().Clear();
  EXPECT_FALSE(reader.ParseReferList("null").has_value());
  EXPECT_FALSE(reader.ParseParrainageReward("").has_value());
  EXPECT_TRUE(h.log().Lines().empty());
  auto tiers = reader.ParseParrainageReward(
      R"([{"id": "t1", "coinGiftNumber": 200, "status": "CLAIMABLE"}])");
  EXPECT_EQ((*tiers)[0].coinGiftNumber, "200");
}

TEST(Catalogue, StartsWithTheValuesOfItsLayout) {
  Harness h;
  std::string err;
  ASSERT_TRUE(h.LoadLayout(R"({"name": "Data", "components": [{"type": "GameData",
      "games": [{"id": "g1", "nameGame": "Quiz", "bonuses": ["x2"]}],
      "endlessGames": [{"id": "e1", "product": {"productName": "Phone"}}]}]})",
                           &err))
      << err;
  ASSERT_NE(GameData::instance, nullptr);
  EXPECT_EQ(GameData::instance->games.at(0)->nameGame, "Quiz");
  EXPECT_EQ(GameData::instance->FindRoomById("e1")->product->productName, "Phone");
}

// A language change shows the lists read in the new language, never the old language's
// records; the old ones come back with their language. The copy of the catalogue that a
// reloaded screen brings gives up its role, and its screen reaches the run's one.
TEST(Catalogue, ListsAreKeptPerLanguageInTheRunsOneCatalogue) {
  Harness h;
  auto* data = h.world().CreateObject("Data")->AddComponent<GameData>();
  h.Step();
  ASSERT_EQ(GameData::instance, data);
  CatalogueReaders reader;
  data->UseLanguage("EN");
  data->newArrivals = GameData::Share(
      *reader.ParseRoom(R"([{"id": "r1", "product": {"productName": "Headphones"}}])"));
  data->games = GameData::Share(*reader.ParseGame(R"([{"id": "g1", "nameGame": "Quiz"}])"));

  struct Step {
    const char* language;
    const char* room;  // the first new room's name, "" for none
  };
  const Step steps[] = {{"EN", "Headphones"}, {"FR", ""}, {"EN", "Headphones"}, {"AR", ""}};
  for (const auto& step : steps) {
    data->UseLanguage(step.language);
    EXPECT_EQ(data->language(), step.language);
    std::string room = data->newArrivals.empty() ? "" : data->newArrivals[0]->product->productName;
    EXPECT_EQ(room, step.room) << step.language;
    EXPECT_EQ(data->games.size(), std::string(step.room).empty() ? 0u : 1u) << step.language;
    if (std::string(step.language) == "FR")
      data->newArrivals = GameData::Share(
          *reader.ParseRoom(R"([{"id": "r1", "product": {"productName": "Casque"}}])"));
  }
  data->UseLanguage("FR");
  EXPECT_EQ(data->FindRoomById("r1")->product->productName, "Casque");

  Object* late = h.world().CreateObject("Data");
  auto* copy = late->AddComponent<GameData>();
  Ref<GameData> own(copy);
  h.Step();
  EXPECT_EQ(GameData::instance, data);
  EXPECT_EQ(GameData::Live(own), data);
}

}  // namespace kivo::test
