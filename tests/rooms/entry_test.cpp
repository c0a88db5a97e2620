/*
 * Follows a player's way into a room against a scripted server, from the price on the page to the
 * game's scene. ShowRoom gives the page its room and finds the game in the catalogue; Participate
 * then checks game and payment, sends one PUT and, on a good answer, leads to the session and the
 * scene. Coin fees go into CoinJournal, ticket fees to the server in a request of their own.
 * Further tests cover the closed room's list, the event room's play button and the billboard's
 * cached picture. Much of this takes several frames, so the tests wait or run frames before they
 * look.
 */
#include <gtest/gtest.h>

#include "core/api.h"
#include "core/game_data.h"
#include "core/game_session.h"
#include "core/image_cache.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/image/image_codec.h"
#include "engine/platform/platform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "rooms/closed_room_details.h"
#include "rooms/event_room_ui_manager.h"
#include "rooms/game_room_manager.h"
#include "rooms/method_buttons.h"
#include "rooms/money_manager.h"
#include "rooms/participation_manager.h"
#include "rooms/partner_image_load.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

// A room page as the main screen lays it out: prices, the two method buttons and the
// feedback objects, with the wallet and the catalogue beside it.
constexpr std::string_view kRoomPage = R"({"roots": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "Catalogue", "components": [{"type": "GameData"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Room", "components": [
        {"type": "RectTransform"},
        {"type": "GameRoomManager", "costCoin": "@./Coins#Label", "costTicket": "@./Tickets#Label"},
        {"type": "ParticipationManager", "myGameRoomManager": "@.#GameRoomManager",
         "urlParticipate": "/app/room/participate/", "noCoinsErrorMessage": "@./NoCoins",
         "noTicketsErrorMessage": "@./NoTickets", "noPaymentErrorMessage": "@./NoPayment",
         "couldNotJoinMessage": "@./CouldNotJoin",
         "coinsButton": "@./CoinsButton#KivoCoinsButton",
         "ticketsButton": "@./TicketsButton#KivoTicketsButton"}],
     "children": [
      {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
      {"name": "Tickets", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
      {"name": "CoinsButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "KivoCoinsButton", "buttonImage": "@.#Image", "countText": "@../Coins#Label",
           "otherButton": "@../TicketsButton#KivoTicketsButton",
           "myParticipationManager": "@..#ParticipationManager"}]},
      {"name": "TicketsButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "KivoTicketsButton", "buttonImage": "@.#Image", "countText": "@../Tickets#Label",
           "otherButton": "@../CoinsButton#KivoCoinsButton",
           "myParticipationManager": "@..#ParticipationManager"}]},
      {"name": "NoCoins", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "NoTickets", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "NoPayment", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "CouldNotJoin", "active": false, "components": [{"type": "RectTransform"}]}]}]}]})";

constexpr std::string_view kParticipate = "/app/room/participate/r1";

std::string Png() {
  auto png = EncodePng(SolidImage(4, 2, 200, 40, 40));
  return std::string(png->begin(), png->end());
}

}  // namespace

// Gives each test a server where entering works and the wallet gets 100 coins and 4 tickets. Open
// shows a room r1 whose fees and game name the test picks. A later On for the same method and path
// takes the place of an earlier one, which is how tests bring in refusals and delays.
class EntryTest : public RoomsTest {
 protected:
  EntryTest() {
    server.On("GET", "/app/client", {.body = R"({"balancePoint": 100, "balanceTicket": 4})"});
    server.On("PUT", std::string(kParticipate), {.body = R"({"id": "p1"})"});
    server.On("PUT", "/app/clientc42", {.body = R"({"balancePoint": 100, "balanceTicket": 2})"});
  }
  void Open(int feeCoin = 50, int feeTicket = 2, std::string gameName = "Brainko") {
    Layout(kRoomPage);
    // The balance must have arrived before a test tries to pay, or the check for enough coins
    // would run on a wallet not yet filled. ASSERT also needs this method to return void.
    ASSERT_TRUE(h.WaitFor([] { return MoneyManager::coins == 100; }));
    auto game = std::make_shared<Game>();
    game->nameGame = "Brainko";
    game->gameLink = "Levels";
    // The catalogue is filled before ShowRoom, which finds the scene Levels by matching the room's
    // game name with nameGame; a name without a match leaves no scene to open.
    GameData::instance->games = {game};
    room.id = "r1";
    room.registerFeeCoin = feeCoin;
    room.registerFeeTicket = feeTicket;
    room.gameName = std::move(gameName);
    Page().ShowRoom(room, nullptr, {}, {}, {});
    h.Frames(2);
  }
  GameRoomManager& Page() { return *h.Find("Canvas/Room")->GetComponent<GameRoomManager>(); }
  ParticipationManager& Entry() {
    return *h.Find("Canvas/Room")->GetComponent<ParticipationManager>();
  }
  bool Shown(std::string_view name) {
    Object* o = h.Find(std::string("Canvas/Room/") + std::string(name));
    return o && o->activeSelf();
  }
  size_t Entries() { return server.RequestsTo(kParticipate).size(); }
  Room room;
};

TEST_F(EntryTest, ACoinEntryPaysOnceJournalsTheFeeUnderTheKeyItSentAndOpensTheGame) {
  Open();
  Entry().Participate();
  Entry().Participate();  // a second tap while the first waits
  ASSERT_TRUE(h.WaitFor([&] { return h.world().activeSceneName() == "Levels"; }));
  std::vector<RecordedRequest> sent = server.RequestsTo(kParticipate);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"paymentType":"KIVOCOIN"})");
  // The key sent with the entry must be the one kept in the journal, as checked below, so that the
  // entry and its fee can be matched to each other.
  std::optional<std::string> key = sent[0].Header("Idempotency-Journal-Key");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 32u);
  std::vector<CoinJournal::Item> journal = CoinJournal::Read();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(
      journal[0].entry,
      R"({"fee":50, "paymentType":"KIVOCOIN", "operation":"sub", "description":"Levels participation"})");
  EXPECT_EQ(journal[0].key, *key);
  EXPECT_EQ(GameSession::RoomId(), "r1");
  EXPECT_EQ(GameSession::PaidWith(), ParticipationMethod::KivoCoins);
  EXPECT_EQ(h.store().GetString(keys::kRoomId), "r1");
}

TEST_F(EntryTest, ATicketEntryReloadsBalancesAtOnceTakesTicketsOnTheAnswerAndLoadsOnce) {
  Open();
  h.Find("Canvas/Room/TicketsButton")->GetComponent<KivoTicketsButton>()->OnClick();
  // The answer is held back until Release, which lets the test look at the time between request
  // and answer.
  server.On("PUT", std::string(kParticipate), {.body = "{}", .hold = true});
  // Opening the page has already loaded the balance once, so the list is cleared to make a later
  // request to /app/client prove a new load.
  server.ClearRequests();
  Entry().Participate();
  // The new balance request arrives while the entry is still held, so the reload does not wait for
  // the answer.
  ASSERT_TRUE(h.WaitFor(
      [&] { return server.HeldCount() == 1 && !server.RequestsTo("/app/client").empty(); }));
  EXPECT_EQ(server.RequestsTo(kParticipate)[0].body, R"({"paymentType":"TICKET"})");
  Entry().Participate();
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return h.world().activeSceneName() == "Levels"; }));
  // The tickets are taken in a request of their own that may still be under way when the scene
  // becomes active, hence the second wait.
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestsTo("/app/clientc42").size() == 1; }));
  EXPECT_EQ(server.RequestsTo("/app/clientc42")[0].body,
            R"({"fee":2, "paymentType":"TICKET", "operation":"sub"})");
  EXPECT_EQ(Entries(), 1u);
  EXPECT_TRUE(CoinJournal::Empty());
  EXPECT_EQ(GameSession::PaidWith(), ParticipationMethod::KivoTickets);
}

TEST_F(EntryTest, EntriesThatCannotBePaidOrOpenedSendNothingAndSaySo) {
  struct Case {
    const char* name;
    int feeCoin, feeTicket;
    bool tickets;
    const char* game;
    const char* feedback;
  };
  // A fee of 150 is more than the 100 coins in the wallet. A ticket price of 0 is refused although
  // the wallet has tickets, so 0 does not mean free entry. Unknown has no match in the catalogue,
  // and that refusal too comes before anything is sent.
  const std::vector<Case> cases = {
      {"too few coins", 150, 2, false, "Brainko", "NoCoins"},
      {"a ticket price of 0", 50, 0, true, "Brainko", "NoTickets"},
      {"a game the catalogue lacks", 50, 2, false, "Unknown", "CouldNotJoin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.feeCoin, c.feeTicket, c.game);
    if (c.tickets)
      h.Find("Canvas/Room/TicketsButton")->GetComponent<KivoTicketsButton>()->OnClick();
    Entry().Participate();
    h.Frames(2);
    EXPECT_TRUE(Shown(c.feedback));
    h.Advance(ParticipationManager::kFeedbackSeconds + 0.1);
    EXPECT_FALSE(Shown(c.feedback));
    h.Frames(3);
    EXPECT_EQ(Entries(), 0u);
    EXPECT_TRUE(CoinJournal::Empty());
    EXPECT_EQ(h.world().activeSceneName(), "");
    // The cases share one world, so the page and the catalogue are destroyed and a frame is run to
    // keep the next case's lookups from finding these.
    h.world().Destroy(h.Find("Canvas"));
    h.world().Destroy(h.Find("Catalogue"));
    h.Frames(1);
  }
}

TEST_F(EntryTest, ARefusedEntryChargesNothingAndTheNextTapTriesAgain) {
  server.On("PUT", std::string(kParticipate), {.status = 500});
  Open();
  Entry().Participate();
  ASSERT_TRUE(h.WaitFor([&] { return Shown("CouldNotJoin"); }));
  // The busy state that turns away a second tap must end with a refusal, or the player could not
  // try again.
  EXPECT_FALSE(Entry().Busy());
  EXPECT_TRUE(CoinJournal::Empty());
  EXPECT_EQ(MoneyManager::coins, 100);
  Entry().Participate();
  ASSERT_TRUE(h.WaitFor([&] { return Entries() == 2; }));
}

TEST_F(EntryTest, AGuestSeesNoRequestAndAMissingGameClearsTheSceneName) {
  Open();
  EXPECT_EQ(Page().sceneName, "Levels");
  room.gameName = "Unknown";
  Page().ShowRoom(room, nullptr, {}, {}, {});
  EXPECT_EQ(Page().sceneName, "");
  h.store().SetString(keys::kClientId, "");
  // The known game is put back, so that the empty client id is the one thing left to keep the
  // request from being sent.
  room.gameName = "Brainko";
  Page().ShowRoom(room, nullptr, {}, {}, {});
  Entry().Participate();
  h.Frames(3);
  EXPECT_EQ(Entries(), 0u);
}

TEST_F(EntryTest, TheCoinPriceFollowsTheRoomShown) {
  Open(50);
  room.id = "r1";
  // The id stays the same and the price changes: the page must take the fee from the room it is
  // given and not keep the 50 it had for r1.
  room.registerFeeCoin = 30;
  Page().ShowRoom(room, nullptr, {}, {}, {});
  Entry().Participate();
  ASSERT_TRUE(h.WaitFor([&] { return !CoinJournal::Empty(); }));
  EXPECT_NE(CoinJournal::Read()[0].entry.find("\"fee\":30,"), std::string::npos);
}

TEST_F(EntryTest, AClosedRoomShowsOneRowPerParticipantAndBuiltInAvatars) {
  // Only R0 has labels and an avatar; the other rows are bare, so filling them has to cope with
  // missing children.
  Layout(R"({"roots": [{"name": "Catalogue", "components": [{"type": "GameData"}]},
    {"name": "Closed", "components": [{"type": "ClosedRoomDetails",
      "defaultman": "sprites/coin.png", "leaderboard": [
      "@./R0", "@./R1", "@./R2", "@./R3", "@./R4", "@./R5", "@./R6", "@./R7", "@./R8", "@./R9"]}],
     "children": [
      {"name": "R0", "children": [{"name": "Score", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "Avatar", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "R1"}, {"name": "R2"}, {"name": "R3"}, {"name": "R4"}, {"name": "R5"},
      {"name": "R6"}, {"name": "R7"}, {"name": "R8"}, {"name": "R9"}]}]})");
  auto closed = std::make_shared<ClosedRooms>();
  closed->id = "c1";
  // The first picture address ends in default man.png, which makes the row use the built-in sprite
  // checked below.
  closed->listParticipant =
      std::vector<ListParticipant>{{"Sami", "http://x/media/default man.png", 980},
                                   {"Lina", "", 700},
                                   {"Omar", "http://x/a.png", 5}};
  GameData::instance->closedRooms = {closed};
  auto& page = *h.Find("Closed")->GetComponent<ClosedRoomDetails>();
  page.setDetailsOfClosedRoom("missing");  // a room the catalogue lacks changes nothing
  page.setDetailsOfClosedRoom("c1");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(h.Find("Closed/R" + std::to_string(i))->activeSelf(), i < 3) << i;
  EXPECT_EQ(h.Find("Closed/R0/Score")->GetComponent<ui::Label>()->text, "980");
  EXPECT_EQ(h.Find("Closed/R0/Avatar")->GetComponent<ui::Image>()->sprite.path,
            page.defaultman.path);
  // The catalogue shares this object, so the change is seen without storing it again. Three
  // participants grow to twelve, two more than there are rows, and the surplus must be left out.
  closed->listParticipant->resize(12, ListParticipant{"X", "", 1});
  page.setDetailsOfClosedRoom("c1");  // more participants than rows
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(h.Find("Closed/R" + std::to_string(i))->activeSelf());
}

TEST_F(EntryTest, AnEventRoomReplacesThePlayHandlerAndOpensItsGameOnce) {
  Layout(R"({"roots": [{"name": "Catalogue", "components": [{"type": "GameData"}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
     {"name": "Event", "components": [{"type": "RectTransform"},
       {"type": "EventRoomUiManager", "eventRoomPage": "@./Content", "playButton": "@./Content/Play#Button"}],
      "children": [{"name": "Content", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}]},
        {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]})");
  auto game = std::make_shared<Game>();
  game->nameGame = "Brainko";
  game->gameLink = "Levels";
  GameData::instance->games = {game};
  auto& page = *h.Find("Canvas/Event")->GetComponent<EventRoomUiManager>();
  Room first;
  first.id = "e0";
  first.gameName = "Unknown";
  // The first room has an unknown game and is there so that the second has an earlier room's play
  // handler to replace.
  page.SetEventRoomData(first);
  Room second;
  second.id = "e1";
  second.gameName = "Brainko";
  second.finishDate = "not a date";
  page.SetEventRoomData(second);
  EXPECT_TRUE(h.Find("Canvas/Event/Content/Hidden")->activeSelf());
  EXPECT_EQ(h.store().GetString(keys::kRoomId), "e1");
  auto* play = h.Find("Canvas/Event/Content/Play")->GetComponent<ui::Button>();
  // One handler and not two: if they piled up, a press would also act for the room e0.
  EXPECT_EQ(play->onClick.Size(), 1u);
  play->onClick.Invoke();
  play->onClick.Invoke();
  ASSERT_TRUE(h.WaitFor([&] { return h.world().activeSceneName() == "Levels"; }));
  EXPECT_EQ(GameSession::RoomId(), "e1");
}

TEST_F(EntryTest, ABillboardStoresNothingWhenItsDownloadFailsAndFetchesItAgainLater) {
  // The cache keeps its files under the platform's data folder, so that is pointed at the
  // harness's own folder before anything is fetched.
  Platform::SetDataDir(h.dataDir());
  server.On("GET", "/media/woodad_1.png", {.status = 503});
  Room billboardRoom;
  billboardRoom.id = "r/9";  // the id names a folder: it goes through the cache's name rule
  billboardRoom.registerFeeCoin = 50;
  billboardRoom.details = Details{};
  billboardRoom.details->woodad = std::vector<std::string>{server.Url("/media/woodad_1.png")};
  ASSERT_TRUE(GameSession::Begin(billboardRoom, ParticipationMethod::KivoCoins));
  constexpr std::string_view kBillboard = R"({"roots": [{"name": "woodad", "components": [
      {"type": "SpriteRenderer"},
      {"type": "PartnerImageLoad", "spriteRenderer": "@.#SpriteRenderer",
       "blank2Sprite": "sprites/coin.png"}]}]})";
  Object* first = Layout(kBillboard);
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestsTo("/media/woodad_1.png").size() == 1; }));
  // The request has arrived, but its 503 may not have been handled yet; these frames give the
  // component time to act on it.
  h.Frames(5);
  // The cached name is the last part of the URL without its ending, so woodad_1.png is looked up
  // as woodad_1.
  auto path = ImageCache::PathOf(ImageCache::RoomFolder("RegularRoom", "r/9"), "woodad_1");
  ASSERT_TRUE(path);
  EXPECT_FALSE(ImageCache::Exists(*path));
  auto* renderer = first->GetComponent<SpriteRenderer>();
  EXPECT_EQ(renderer->sprite.path, first->GetComponent<PartnerImageLoad>()->blank2Sprite.path);

  // The next start downloads the real picture, and the one after shows it.
  h.world().Destroy(first);
  server.On("GET", "/media/woodad_1.png", {.body = Png(), .contentType = "image/png"});
  Layout(kBillboard);
  ASSERT_TRUE(h.WaitFor([&] { return ImageCache::Exists(*path); }));
  // One failed download and one good one: the failure was not remembered as a result, and the
  // second start asked again.
  EXPECT_EQ(server.RequestsTo("/media/woodad_1.png").size(), 2u);
}

}  // namespace kivo::test
