// The main screen against kivo-server and its seed, driven like a player: the lists fill in the
// chosen language, the second page of new rooms loads when the list is scrolled to its end, a
// game tile opens its description page, a room card its room page. Screenshots of each in EN
// and AR are left in the test's folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/store/local_store.h"
#include "engine/text/arabic_fixer.h"
#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

class RoomsEndToEnd : public AppEndToEnd {
 protected:
  RoomsEndToEnd() : AppEndToEnd("rooms") {}
};

constexpr const char* kFirstCard =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content/RoomCard";
constexpr const char* kFirstCurrentCard =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/CurrentRooms/List/Viewport/Content/RoomCard";

// FIRSTROOM is the name the first new room's card must show, in the chosen language; with
// PAGING the list is scrolled to its end first (once is enough: the language does not change it).
std::string Script(const std::string& firstRoom, bool paging) {
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\n"; };
  line("wait-until-visible " + std::string(kFirstCard) + " 15");
  line("wait-until-visible Canvas/Pages/MainPage/Games/Tiles/RoomGameTile 15");
  line("wait 1");
  // The demo player's balances, and the rooms in the chosen language.
  line("expect-text Canvas/Header/Coins/CoinsText 1000");
  line("expect-text Canvas/Header/Tickets/TicketsText 20");
  line("expect-text " + std::string(kFirstCard) + "/Name " + firstRoom);
  line("screenshot SHOT_lists.png");
  // To the end of the first 50 rooms, in flings each left to glide: the second page follows.
  if (paging) {
    for (int i = 0; i < 12; ++i) {
      line("swipe 720 120 720 1050 0.05");
      line("wait 0.5");
    }
    line("wait 3");
    line("expect-log Loaded Page 2");
  }
  // A game's description page, then back; a room's page.
  line("tap Canvas/Pages/MainPage/Games/Tiles/RoomGameTile");
  line("wait-until-visible Canvas/Pages/GameDescriptionPage 5");
  line("wait 1.5");
  line("screenshot SHOT_description.png");
  line("tap Canvas/Pages/GameDescriptionPage/Bar/Back");
  line("wait-until-visible Canvas/Pages/MainPage 5");
  line("wait 0.5");
  // A room the player takes part in opens on its continue page, with the card's data.
  line("tap Canvas/Pages/MainPage/Rooms/Tabs/Tab2");
  line("wait-until-visible " + std::string(kFirstCurrentCard) + " 5");
  line("wait 0.5");  // shown cards are laid out from the next frame on
  line("tap " + std::string(kFirstCurrentCard));
  line("wait-until-visible Canvas/Pages/ContinueGameRoomPage 5");
  line(
      "expect-text "
      "Canvas/Pages/ContinueGameRoomPage/Body/Details/Viewport/Content/Fees/Coins/Value 50");
  line("wait 1");
  line("screenshot SHOT_room.png");
  return s;
}

std::string WithShots(std::string script, const std::string& prefix) {
  for (size_t at; (at = script.find("SHOT_")) != std::string::npos;) script.replace(at, 5, prefix);
  return script;
}

TEST_F(RoomsEndToEnd, MainScreenListsPagesAndRoomPagesInEnglishAndArabic) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  for (std::string lang : {"EN", "AR"}) {
    SCOPED_TRACE(lang);
    std::string output;
    // The first new room as the backend names it in that language, as the card shows it.
    fs::path data = SignedInDataDir("data-" + lang);
    httplib::Client client(url_);
    auto rooms = client.Get(("/app/room/new/" + lang + "?page=0&size=50").c_str(),
                            {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(rooms && rooms->status == 200);
    std::string name = nlohmann::json::parse(rooms->body)[0]["product"]["productName"];
    if (lang == "AR") name = text::ArabicFixer::Fix(name, true);
    std::string script =
        WithShots(Script(name, lang == "EN"), (shots_ / ("rooms_" + lang + "_")).string());
    EXPECT_EQ(RunApp(data, lang, script, output), 0)
        << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* shot : {"lists", "description", "room"})
      EXPECT_TRUE(fs::exists(shots_ / ("rooms_" + lang + "_" + shot + ".png"))) << shot;
  }
}

// A guest (no token) browses the same rooms, in French; the wallet shows 0 and 0 and the
// player's own rooms tab says there are none (the empty text shows only on an answer).
TEST_F(RoomsEndToEnd, AGuestSeesTheRoomsInFrenchAndNoRoomsOfTheirOwn) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  std::string script;
  for (const std::string& l :
       {"wait-until-visible " + std::string(kFirstCard) + " 15",
        std::string("wait-until-visible Canvas/Pages/MainPage/Games/Tiles/RoomGameTile 15"),
        std::string("wait 1"), std::string("expect-text Canvas/Header/Coins/CoinsText 0"),
        std::string("expect-text Canvas/Header/Tickets/TicketsText 0"),
        std::string("tap Canvas/Pages/MainPage/Rooms/Tabs/Tab2"),
        std::string(
            "wait-until-visible Canvas/Pages/MainPage/Rooms/SwipeArea/CurrentRooms/Empty 5"),
        std::string("wait 0.5"), "screenshot " + Shot("rooms_FR_guest")})
    script += l + "\n";
  std::string output;
  EXPECT_EQ(RunApp(dir_ / "data-guest", "FR", script, output), 0)
      << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
}

// The language button of the menu reloads the screen: the room cards are read again in the
// new language, never drawn from the records of the old one.
TEST_F(RoomsEndToEnd, ChangingTheLanguageFromTheMenuReadsTheRoomsAgain) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  fs::path data = SignedInDataDir("data-switch");
  httplib::Client client(url_);
  auto rooms =
      client.Get("/app/room/new/FR?page=0&size=50", {{"Authorization", "Bearer " + token_}});
  ASSERT_TRUE(rooms && rooms->status == 200);
  std::string voucher = nlohmann::json::parse(rooms->body)[0]["product"]["VoucherDescription"];
  std::string script;
  for (const std::string& l :
       {"wait-until-visible " + std::string(kFirstCard) + " 15", std::string("wait 1"),
        std::string("tap Canvas/Header/Burger"), std::string("wait 1"),
        std::string("tap Canvas/Menu/Drawer/Language"),  // English to French
        std::string("wait 0.5"), "wait-until-visible " + std::string(kFirstCard) + " 15",
        std::string("wait 1"), "expect-text " + std::string(kFirstCard) + "/Voucher " + voucher})
    script += l + "\n";
  std::string output;
  EXPECT_EQ(RunApp(data, "EN", script, output), 0)
      << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
}

}  // namespace
}  // namespace kivo::test
