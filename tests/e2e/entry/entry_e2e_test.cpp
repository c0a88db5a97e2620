// Room entry against kivo-server and its seed, driven like a player from the start-up screen:
// a room paid in coins and one paid in tickets (the balances on screen and on the server
// agree once the coin journal is replayed), the continue page of a room already entered, a
// private room opened by its code, a closed room's ranking, and the no-connection panel when
// the backend cannot be reached. Screenshots in EN and AR are left in the test's folder
// (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/store/local_store.h"
#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstCard =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content/RoomCard";
constexpr const char* kFirstCurrentCard =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/CurrentRooms/List/Viewport/Content/RoomCard";
constexpr const char* kFirstClosedCard =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/ClosedRooms/List/Viewport/Content/RoomClosedCard";

class EntryEndToEnd : public AppEndToEnd {
 protected:
  EntryEndToEnd() : AppEndToEnd("entry") {}
  // The app from the start-up screen against BASEURL.
  int RunApp(const fs::path& data, const std::string& locale, const std::string& script,
             const std::string& baseUrl, std::string& output) {
    return AppEndToEnd::RunApp(data, locale, script, output, "Splash", {}, baseUrl);
  }
};

// The main screen after the start-up screen, with its lists filled.
std::string ToMain() {
  // The loading overlay of the first requests goes a moment after their answers.
  return std::string("wait-until-scene Main 60\n") + "wait-until-visible " + kFirstCard +
         " 20\nwait 4\n";
}

// Pays the first new room with METHOD ("Coins" or "Tickets"), plays the test game, comes back
// and waits for the journal's replay; the counters must then show COINS and TICKETS.
std::string PayFirstRoom(const std::string& method, int coins, int tickets,
                         const std::string& shots) {
  std::string s = ToMain();
  s += "tap " + std::string(kFirstCard) + "\n";
  s += "wait-until-visible Canvas/Pages/GameRoomPage 5\nwait 1\n";
  s += "screenshot " + shots + "room.png\n";
  if (method == "Tickets") s += "tap Canvas/Pages/GameRoomPage/Body/Entry/Tickets\n";
  s += "tap Canvas/Pages/GameRoomPage/Body/Entry/Participate\n";
  // The level screen refreshes the current rooms under the loading overlay first.
  s += "wait-until-scene Levels 15\nwait 5\n";
  s += "tap Canvas/TopBar/Back\n";
  s += "wait-until-scene Main 15\nwait-until-visible " + std::string(kFirstCard) + " 20\n";
  // The connection manager replays the coin journal at its next check (every 10 s).
  s += "wait 12\n";
  s += "expect-text Canvas/Header/Coins/CoinsText " + std::to_string(coins) + "\n";
  s += "expect-text Canvas/Header/Tickets/TicketsText " + std::to_string(tickets) + "\n";
  return s;
}

TEST_F(EntryEndToEnd, ASignedInPlayerPaysInCoinsAndInTicketsAndBalancesAgree) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  for (std::string method : {"Coins", "Tickets"}) {
    SCOPED_TRACE(method);
    std::string lang = method == "Coins" ? "EN" : "AR";
    // Two seeded players who have entered no room yet, so the first new room is not played.
    fs::path data = SignedInDataDir("data-" + method, method == "Coins" ? "omar99@players.kivo.test"
                                                                        : "nour@players.kivo.test");
    nlohmann::json before = Get("/app/client");
    nlohmann::json rooms = Get("/app/room/new/" + lang + "?page=0&size=50");
    ASSERT_TRUE(rooms.is_array() && !rooms.empty());
    int coins = before["balancePoint"].get<int>();
    int tickets = before["balanceTicket"].get<int>();
    if (method == "Coins")
      coins -= rooms[0]["registerFeeCoin"].get<int>();
    else
      tickets -= rooms[0]["registerFeeTicket"].get<int>();
    std::string output;
    std::string shots = (shots_ / ("entry_" + lang + "_")).string();
    EXPECT_EQ(RunApp(data, lang, PayFirstRoom(method, coins, tickets, shots), url_, output), 0)
        << Tail(output);
    nlohmann::json after = Get("/app/client");
    EXPECT_EQ(after["balancePoint"].get<int>(), coins);
    EXPECT_EQ(after["balanceTicket"].get<int>(), tickets);
  }
}

TEST_F(EntryEndToEnd, ContinuePagePrivateRoomAndClosedRoomInEnglishAndArabic) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  for (std::string lang : {"EN", "AR"}) {
    SCOPED_TRACE(lang);
    fs::path data = SignedInDataDir("data-pages-" + lang);
    std::string p = (shots_ / ("entry_" + lang + "_")).string();
    std::string s = ToMain();
    s += "tap Canvas/Pages/MainPage/Rooms/Tabs/Tab2\n";
    s += "wait-until-visible " + std::string(kFirstCurrentCard) + " 10\nwait 0.5\n";
    s += "tap " + std::string(kFirstCurrentCard) + "\n";
    s += "wait-until-visible Canvas/Pages/ContinueGameRoomPage 5\nwait 2\n";
    s += "screenshot " + p + "continue.png\n";
    s += "tap Canvas/Pages/ContinueGameRoomPage/Bar/Back\nwait 1\n";
    // A private room by its code, which holds a "/".
    s += "tap Canvas/Header/Burger\nwait 1\n";
    s += "tap Canvas/Menu/Drawer/Entries/EventRoom\n";
    s += "wait-until-visible Canvas/Pages/EventRoomPage 5\nwait 1\n";
    s += "type Canvas/Pages/EventRoomPage/Code/EventRoomInputField SUMMER/FEST\n";
    s += "wait-until-visible Canvas/Pages/EventRoomPage/Content/PrizeCard 10\nwait 2\n";
    s += "expect-log Constructed URL: " + url_ + "/app/room/private_participant/SUMMER%2FFEST\n";
    s += "screenshot " + p + "event.png\n";
    // A closed room's ranking.
    s += "tap Canvas/Header/Burger\nwait 1\ntap Canvas/Menu/Drawer/Entries/Home\nwait 1\n";
    s += "tap Canvas/Pages/MainPage/Rooms/Tabs/Tab3\n";
    s += "wait-until-visible " + std::string(kFirstClosedCard) + " 10\nwait 0.5\n";
    s += "tap " + std::string(kFirstClosedCard) + "\n";
    s += "wait-until-visible Canvas/Pages/ClosedGameRoomPage/Body/Details/Ranking/Row1 5\nwait 1\n";
    s += "screenshot " + p + "closed.png\n";
    std::string output;
    EXPECT_EQ(RunApp(data, lang, s, url_, output), 0) << Tail(output);
    for (const char* shot : {"continue", "event", "closed"})
      EXPECT_TRUE(fs::exists(shots_ / ("entry_" + lang + "_" + shot + ".png"))) << shot;
  }
}

TEST_F(EntryEndToEnd, TheNoConnectionPanelShowsWhenTheBackendCannotBeReached) {
  for (std::string lang : {"EN", "AR"}) {
    SCOPED_TRACE(lang);
    fs::path data = dir_ / ("data-offline-" + lang);
    // Nothing listens on port 9: the start-up screen opens the sign-in screen, where the next
    // check shows the panel.
    std::string s = "wait-until-scene Auth 60\nwait 11\nexpect-visible NoInternetPanel/Card\n";
    s += "screenshot " + (shots_ / ("entry_" + lang + "_offline.png")).string() + "\n";
    std::string output;
    EXPECT_EQ(RunApp(data, lang, s, "http://127.0.0.1:9", output), 0) << Tail(output);
  }
}

TEST_F(EntryEndToEnd, ASignedInStartWithoutTheBackendShowsOneOfflineSignal) {
  fs::path data = SignedInDataDir("data-unreachable");
  // The unreachable panel stays alone through more than one connectivity check (every 10 s).
  std::string s = "wait-until-scene Auth 60\nwait-until-visible StartUnreachablePanel/Card 10\n";
  s += "wait 12\nexpect-visible StartUnreachablePanel/Card\nexpect-hidden NoInternetPanel/Card\n";
  s += "screenshot " + (shots_ / "entry_EN_unreachable.png").string() + "\n";
  // "Sign in with another account" takes a press on its text and leaves the sign-in form.
  s += "tap StartUnreachablePanel/Card/Close\nwait 1\nexpect-hidden StartUnreachablePanel\n";
  std::string output;
  EXPECT_EQ(RunApp(data, "EN", s, "http://127.0.0.1:9", output), 0) << Tail(output);
}

}  // namespace
}  // namespace kivo::test
