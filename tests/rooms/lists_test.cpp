/*
 * Drives the room lists, game tiles, countdowns and room pages in a laid-out scene against a
 * scripted server. A paging test scripts its answers first, because laying out the scene sets the
 * requests off; it then waits for the cards, scrolls, and compares cards, recorded requests and
 * the shared GameData. The description and room page tests put their rooms straight into the
 * GameData component of their own scene. Delays and countdowns are stepped through with the
 * harness.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/game_data.h"
#include "core/pagination_system.h"
#include "core/store_keys.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "rooms/fill_new_arrivals.h"
#include "rooms/fill_our_games.h"
#include "rooms/game_button_behaviour.h"
#include "rooms/game_room_manager.h"
#include "rooms/product_behaviour.h"
#include "rooms/spawn_manager.h"
#include "rooms/spawn_manager_game_description.h"
#include "rooms/timer_product.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

// The new rooms list of the main screen, and the game tiles.
constexpr std::string_view kListScene = R"({"roots": [
  {"name": "Data", "components": [{"type": "GameData"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Spawner", "components": [
        {"type": "SpawnManager", "productTemplate": "@prefab:RoomCard",
         "productContainer": "@Canvas/Scroll/Viewport/Content", "noProductText": "@Canvas/Empty",
         "buttonTemplate": "@prefab:RoomGameTile", "buttonContainer": "@Canvas/Games"},
        {"type": "FillNewArrivals", "urlNewArrivals": "/app/room/new/",
         "mySpawnManager": "@.#SpawnManager", "myPaginationSystem": "@.#PaginationSystem"},
        {"type": "FillOurGames", "urlGames": "/app/game/", "mySpawnManager": "@.#SpawnManager"},
        {"type": "PaginationSystem", "isNewArrivals": true, "myScroll": "@Canvas/Scroll#ScrollRect",
         "myNewArrivalsFiller": "@.#FillNewArrivals", "content": "@Canvas/Scroll/Viewport/Content",
         "loadingTemplate": "@prefab:RoomLoadingRow"}]},
    {"name": "Games", "components": [{"type": "RectTransform", "sizeDelta": [1400, 500]},
                                     {"type": "HorizontalLayoutGroup", "childForceExpandWidth": false}]},
    {"name": "Empty", "active": false, "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Scroll", "components": [
        {"type": "RectTransform", "sizeDelta": [1400, 1800]},
        {"type": "ScrollRect", "content": "@./Viewport/Content", "viewport": "@./Viewport#RectTransform",
         "horizontal": false, "movementType": "Clamped", "inertia": false}],
     "children": [
      {"name": "Viewport", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "RectMask"}],
       "children": [
        {"name": "Content", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
             "sizeDelta": [0, 0]},
            {"type": "VerticalLayoutGroup", "spacing": 70, "childAlignment": "UpperCenter",
             "childControlWidth": false, "childControlHeight": false,
             "childForceExpandWidth": false, "childForceExpandHeight": false}]}]}]}]}]})";

// The JSON answer for one page of rooms. The index shows in the contents, so a card's place can be
// checked: index 7 gives id r7, a fee of 107 and Prize 7, and Rooms(50, 3) gives r50 to r52.
std::string Rooms(int from, int count) {
  nlohmann::json a = nlohmann::json::array();
  for (int i = from; i < from + count; ++i)
    a.push_back({{"id", "r" + std::to_string(i)},
                 {"registerFeeCoin", 100 + i},
                 {"registerFeeTicket", 2},
                 {"gameName", "Zumbo"},
                 {"finishDate", "2030-01-01T00:00:00Z"},
                 {"product", {{"productName", "Prize " + std::to_string(i)}}}});
  return a.dump();
}

}  // namespace

// The three pointers are null until Open runs, and Cards goes through content, so a test that
// calls Layout with its own scene must look its objects up itself.
class ListsTest : public RoomsTest {
 protected:
  void Open() {
    Layout(kListScene);
    paging = h.world().FindObjectOfType<PaginationSystem>();
    scroll = h.world().Find("Canvas/Scroll")->GetComponent<ui::ScrollRect>();
    content = h.world().Find("Canvas/Scroll/Viewport/Content");
  }
  // Requests for new rooms since the last ClearRequests, in the order they came. The page number
  // sits in the query, which is no part of the path matched here, so different pages count
  // together.
  std::vector<RecordedRequest> Pages() { return server.RequestsTo("/app/room/new/EN"); }
  std::vector<ProductBehaviour*> Cards() {
    return content->GetComponentsInChildren<ProductBehaviour>(true);
  }
  // Drags the list to its end as a player would, away from it first when it is there.
  void ScrollToEnd() {
    // Position 0 is the end of the list. Setting it again while already there would be no
    // movement, so the list goes to the middle first, with frames in between for that position to
    // take effect.
    scroll->SetVerticalNormalizedPosition(0.5f);
    h.Frames(2);
    scroll->SetVerticalNormalizedPosition(0);
    h.Frames(2);
  }

  void EndsThePaging(ScriptedAnswer last);

  PaginationSystem* paging = nullptr;
  ui::ScrollRect* scroll = nullptr;
  Object* content = nullptr;
};

TEST_F(ListsTest, NewRoomsComePageByPageWhenTheListIsScrolledToItsEnd) {
  server.On("GET", "/app/room/new/EN", {.body = Rooms(0, 50)});
  server.On("GET", "/app/game/EN", {.body = "[]"});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return Cards().size() == 50; }));
  EXPECT_EQ(Pages().at(0).query, "page=0&size=50");
  EXPECT_EQ(Pages().at(0).Header("Authorization"), "Bearer kv1_test");
  // The container is as long as its cards: (600 + 70) per room.
  EXPECT_FLOAT_EQ(ui::RectOf(*content).sizeDelta.y, 670 * 50);
  EXPECT_EQ(Cards()[7]->roomId, "r7");
  EXPECT_EQ(Cards()[7]->coinCost->text, "107");

  // The end of the list: after a second, a loading row and page 1, held by the backend.
  server.On("GET", "/app/room/new/EN", {.body = Rooms(50, 3), .hold = true});
  ScrollToEnd();
  // 1.1 steps just past the one-second delay. The held answer then keeps the list in its loading
  // state, so the request and the loading row can be looked at.
  h.Advance(1.1);
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  EXPECT_EQ(Pages().at(1).query, "page=1&size=50");
  EXPECT_NE(h.world().Find("Canvas/Scroll/Viewport/Content/RoomLoadingRow"), nullptr);
  // Going back and forth at the end while it loads asks for nothing more.
  ScrollToEnd();
  ScrollToEnd();
  // 1.5 seconds outlast the delay before a load, so an extra request would have been recorded by
  // now. The two counted are pages 0 and 1.
  h.Advance(1.5);
  EXPECT_EQ(Pages().size(), 2u);

  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return Cards().size() == 53; }));
  EXPECT_EQ(Cards()[50]->roomId, "r50");  // built from index 50 on, after the first page
  EXPECT_EQ(GameData::instance->newArrivals.size(), 53u);
  EXPECT_EQ(paging->pageNumber, 2);
  // The cards being there does not show that the load has finished, so the log line is awaited
  // before the loading row is expected gone.
  ASSERT_TRUE(h.WaitFor([&] { return h.log().Contains("Loaded Page 2"); }));
  EXPECT_EQ(h.world().Find("Canvas/Scroll/Viewport/Content/RoomLoadingRow"), nullptr);
}

// After a first page of 50, the next answer LAST keeps the 50 cards and ends the paging.
void ListsTest::EndsThePaging(ScriptedAnswer last) {
  server.On("GET", "/app/room/new/EN", {.body = Rooms(0, 50)});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return Cards().size() == 50; }));
  // Drops page 0 from the record, so the one request counted at the end is the page answered with
  // LAST.
  server.ClearRequests();
  server.On("GET", "/app/room/new/EN", last);
  ScrollToEnd();
  ASSERT_TRUE(h.WaitFor([&] { return paging->switchedOff(); }));
  EXPECT_EQ(Cards().size(), 50u);
  EXPECT_EQ(GameData::instance->newArrivals.size(), 50u);
  // The empty text is for a list without cards; with 50 on screen it has to stay hidden although
  // the last answer brought nothing.
  EXPECT_FALSE(h.world().Find("Canvas/Empty")->activeSelf());
  // No further page is asked for while the screen lives.
  ScrollToEnd();
  h.Advance(2);
  EXPECT_EQ(Pages().size(), 1u);
}

TEST_F(ListsTest, AnEmptyPageKeepsTheCardsAndEndsThePaging) {
  EndsThePaging({.body = "[]"});
}

TEST_F(ListsTest, AFailedPageKeepsTheCardsAndEndsThePaging) {
  EndsThePaging({.status = 500, .body = "{}"});
}

TEST_F(ListsTest, AnEmptyFirstPageShowsTheEmptyText) {
  server.On("GET", "/app/room/new/EN", {.body = "[]"});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return h.world().Find("Canvas/Empty")->activeSelf(); }));
  EXPECT_FLOAT_EQ(ui::RectOf(*content).sizeDelta.y, 0);
}

TEST_F(ListsTest, AFirstPageThatFailsShowsTheEmptyTextRatherThanABlankList) {
  // The body is not JSON either, so the list has to act on the failure itself. With no cards to
  // keep, the empty text must show, and the paging goes off as it does after a later page fails.
  server.On("GET", "/app/room/new/EN", {.status = 503, .body = "down"});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return h.world().Find("Canvas/Empty")->activeSelf(); }));
  EXPECT_TRUE(paging->switchedOff());
}

TEST_F(ListsTest, UnlockedGamesComeFirst) {
  server.On("GET", "/app/room/new/EN", {.body = "[]"});
  // Locked games stand first and third in the answer, so tiles built in answer order would start
  // with A and fail the check on the order.
  server.On("GET", "/app/game/EN", {.body = R"([
      {"nameGame": "A", "locked": true}, {"nameGame": "B"}, {"nameGame": "C", "locked": true},
      {"nameGame": "D"}, {"nameGame": "E"}])"});
  Open();
  Object* games = h.world().Find("Canvas/Games");
  ASSERT_TRUE(h.WaitFor([&] { return games->childCount() == 5; }));
  std::string unlocked, locked;
  for (auto* tile : games->GetComponentsInChildren<GameButtonBehaviour>(true))
    (tile->lockedSprite->activeSelf() ? locked : unlocked) += tile->nameGame();
  EXPECT_EQ(unlocked.size(), 3u);
  EXPECT_EQ(locked.size(), 2u);
  std::string order;
  for (auto* tile : games->GetComponentsInChildren<GameButtonBehaviour>(true))
    order += tile->nameGame();
  // The first three tiles must hold neither A nor C. The order of B, D and E among themselves is
  // left open.
  EXPECT_EQ(order.substr(0, 3).find_first_of("AC"), std::string::npos) << order;
}

TEST_F(ListsTest, CountdownsShowDaysHoursMinutesAndSecondsAndTick) {
  const double now = 1'900'000'000;
  // The clock becomes a fixed start plus the world's own time, so Advance moves the countdown and
  // the result does not depend on the day the test runs.
  TimerProduct::now = [&] { return now + h.world().time().time; };
  auto* o = Layout(
      R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]})");
  Object* card = h.world().layouts().Instantiate("RoomCard", o);
  auto* timer = card->GetComponentInChildren<TimerProduct>();
  timer->StartTimer(now + 86400 + 3600 + 60 + 1);
  auto shown = [&] {
    return timer->dayText->text + " " + timer->hoursText->text + ":" + timer->minutesText->text +
           ":" + timer->secondsText->text;
  };
  EXPECT_EQ(shown(), "1 01:01:01");
  // The countdown started at 90061 seconds. After 1.05 of them 90059.95 are left, shown as 90060:
  // a day, an hour, a minute and 0 seconds. The extra 0.05 keeps the readings clear of the exact
  // change of second.
  h.Advance(1.05);
  EXPECT_EQ(shown(), "1 01:01:00");
  h.Advance(1.0);
  EXPECT_EQ(shown(), "1 01:00:59");

  // Hidden it stops; shown again it starts afresh from the clock.
  card->SetActive(false);
  h.Advance(10);
  card->SetActive(true);
  h.Frames(1);
  // 90061 - 12.05 leaves 90048.95. The day and the hour take 90000, and 48.95 rounds to 49. A
  // countdown that had merely paused while hidden would still be near 59.
  EXPECT_EQ(shown(), "1 01:00:49");  // 12.05 s after the start, rounded

  // The last second stays on screen when the room ends.
  timer->StartTimer(TimerProduct::Now() + 1);
  // Three seconds run well past the end: the remaining time stops at 0 instead of going negative,
  // while the label keeps its last 01.
  h.Advance(3);
  EXPECT_EQ(timer->secondsText->text, "01");
  EXPECT_EQ(timer->timer, 0);

  // The second date reads two hours later but lies two hours ahead of UTC, so it is the same
  // instant as the first. The third must keep its half second.
  struct Case {
    const char* text;
    double seconds;
  } dates[] = {{"2030-01-01T00:00:00Z", 1893456000},
               {"2030-01-01T02:00:00+02:00", 1893456000},
               {"2030-01-01T00:00:00.500Z", 1893456000.5}};
  for (auto& d : dates) EXPECT_DOUBLE_EQ(*TimerProduct::ParseDate(d.text), d.seconds) << d.text;
  // Text that is no date gives an empty result, not a time of 0, so a caller has to test the
  // result before reading it.
  EXPECT_FALSE(TimerProduct::ParseDate("soon"));
  EXPECT_FALSE(TimerProduct::ParseDate(""));
}

TEST_F(ListsTest, LeavingADescriptionPageRemovesItsCardsButKeepsItsEmptyTexts) {
  Layout(R"({"roots": [
    {"name": "Data", "components": [{"type": "GameData", "games": [{"nameGame": "Zumbo"}, {"nameGame": "Brainko"}],
      "newArrivals": [{"id": "z1", "gameName": "Zumbo"}, {"id": "b1", "gameName": "Brainko"},
                      {"id": "z2", "gameName": "Zumbo"}, {"id": "t1", "gameName": "Tikko"}]}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Page", "active": false, "components": [{"type": "RectTransform"},
          {"type": "SpawnManagerGameDescription", "productTemplate": "@prefab:RoomCard",
           "productContainer": "@./New", "noProductText": "@./New/Empty",
           "currentGamesContainer": "@./Current", "noGameText": "@./Current/Empty",
           "closedproductTemplate": "@prefab:RoomClosedCard", "closedRoomsContainer": "@./Closed",
           "noclosedRoomsText": "@./Closed/Empty"}],
       "children": [
        {"name": "New", "components": [{"type": "RectTransform"}], "children": [
          {"name": "Empty", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
        {"name": "Current", "components": [{"type": "RectTransform"}], "children": [
          {"name": "Empty", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
        {"name": "Closed", "components": [{"type": "RectTransform"}], "children": [
          {"name": "Empty", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]}]}]})");
  Object* page = h.world().Find("Canvas/Page");
  // The game name picks the rooms: z1 and z2 are Zumbo's, b1 and t1 belong to other games. The
  // name is handed over while the page is still inactive, so it is there when the page comes on.
  page->GetComponent<SpawnManagerGameDescription>()->AssignData({}, "Climb!", "Zumbo");
  page->SetActive(true);
  h.Frames(1);
  auto ids = [&] {
    std::string s;
    for (auto* c : page->Find("New")->GetComponentsInChildren<ProductBehaviour>(true))
      s += c->roomId;
    return s;
  };
  EXPECT_EQ(ids(), "z1z2");
  EXPECT_FALSE(page->Find("New/Empty")->activeSelf());
  EXPECT_TRUE(page->Find("Current/Empty")->activeSelf());
  EXPECT_TRUE(page->Find("Closed/Empty")->activeSelf());
  EXPECT_FLOAT_EQ(ui::RectOf(*page->Find("New")).sizeDelta.y, 670 * 2);

  page->SetActive(false);
  h.Frames(1);
  // The empty text is a child of the same container as the cards, so clearing must spare it. One
  // child left of three means that both cards went and the text stayed, ready for a later visit
  // with no rooms.
  EXPECT_EQ(page->Find("New")->childCount(), 1u);
  EXPECT_NE(page->Find("New/Empty"), nullptr);
  EXPECT_NE(page->Find("Current/Empty"), nullptr);
}

TEST_F(ListsTest, ATappedCardOpensTheRoomPageFromItsRecordNotItsLabels) {
  Layout(R"({"roots": [
    {"name": "Data", "components": [{"type": "GameData", "games": [
        {"nameGame": "Zumbo", "gameLink": "ZumboScene", "gameRules": "Jump"}],
      "newArrivals": [{"id": "z1", "gameName": "Zumbo", "registerFeeCoin": 150, "registerFeeTicket": 3,
                       "product": {"productName": "Bike", "VoucherDescription": "One bike"}}]}]},
    {"name": "Hub", "components": [{"type": "GameManager", "myGameRoomManager": "@Canvas/Room#GameRoomManager"}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Spawner", "components": [{"type": "SpawnManager", "productTemplate": "@prefab:RoomCard",
                                          "productContainer": "@Canvas/List"}]},
      {"name": "List", "components": [{"type": "RectTransform"}]},
      {"name": "Room", "components": [{"type": "RectTransform"},
          {"type": "GameRoomManager", "costCoin": "@./Coins#Label", "costTicket": "@./Tickets#Label",
           "partnerDescription": "@./Voucher#Label", "gameRules": "@./Rules#Label"}],
       "children": [
        {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "Tickets", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "Voucher", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "Rules", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]}]})");
  h.Frames(1);
  // This scene has no filler, so the spawner is called by hand. It builds cards from index 0 on,
  // here for the one room in GameData.
  h.world().FindObjectOfType<SpawnManager>()->SpawnProductButtons(0);
  auto* card = h.world().Find("Canvas/List")->GetComponentInChildren<ProductBehaviour>(true);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->room, GameData::instance->newArrivals[0]);  // the catalogue's own record
  EXPECT_EQ(card->coinCost->text, "150");
  // What a label shows is never read back.
  card->coinCost->SetText("999");
  card->itemName->SetText("Something else");
  card->SetGameRoomData();
  Object* page = h.world().Find("Canvas/Room");
  // Coins, tickets and voucher text come from room z1; the rules and the scene name come from the
  // games entry that shares its game name, Zumbo. The 999 written into the card's label must not
  // turn up.
  EXPECT_EQ(page->Find("Coins")->GetComponent<ui::Label>()->text, "150");
  EXPECT_EQ(page->Find("Tickets")->GetComponent<ui::Label>()->text, "3");
  EXPECT_EQ(page->Find("Voucher")->GetComponent<ui::Label>()->text, "One bike");
  EXPECT_EQ(page->Find("Rules")->GetComponent<ui::Label>()->text, "Jump");
  EXPECT_EQ(page->GetComponent<GameRoomManager>()->sceneName, "ZumboScene");
  EXPECT_EQ(h.store().GetString(keys::kRoomId), "z1");
}

}  // namespace kivo::test
