/*
 * Tests the history and winners lists, which load their rows page by page through the same
 * PaginationSystem, and the text shown for dates. A test scripts the server, then Open lays out a
 * page with one list body and picks out its paging, scroll view and content. ScrollToEnd asks for
 * the next page, and clock advances let its delay pass. Results are read from the rows, the
 * request queries and the paging state. The time zone and the interface language are process-wide,
 * so helper objects set them and put them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/pagination_system.h"
#include "core/store_keys.h"
#include "engine/text/localization.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "rooms/history_detail_holder_behaviour.h"
#include "rooms/history_manager.h"
#include "rooms/winners_detail_holder_behaviour.h"
#include "rooms/winners_manager.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

// A page of the main screen holding one of the two list bodies, short enough for two rows to
// fill it, and the main screen's manager for the guest panel.
std::string Scene(std::string_view body) {
  // The body name goes into the JSON as it is, so it has to be a plain prefab name without quotes
  // or backslashes.
  return std::string(R"({"roots": [
  {"name": "MainUiManager", "components": [
    {"type": "MainUiManager", "guestPanel": "@prefab:MainGuestPanel", "pages": ["@Canvas/Page"]}]},
  {"name": "Canvas", "components": [{"type": "RectTransform", "sizeDelta": [1440, 2560]},
                                    {"type": "Canvas"}], "children": [
    {"name": "Page", "components": [
      {"type": "RectTransform", "sizeDelta": [1440, 600]}],
     "children": [{"name": "Body", "prefab": ")") +
         std::string(body) + R"("}]}]}]})";
}

// The device's zone for the dates: an hour east of UTC in winter.
class ParisTime {
 public:
  // The old value is copied before setenv, since the pointer from getenv may no longer hold after
  // the environment changes. tzset makes the C library read the new zone.
  ParisTime() {
    const char* tz = std::getenv("TZ");
    if (tz) saved_ = tz;
    had_ = tz != nullptr;
    setenv("TZ", "Europe/Paris", 1);
    tzset();
  }
  // An unset TZ and an empty one mean different zones, so had_ records which it was and the
  // variable is removed again if it did not exist.
  ~ParisTime() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

class ListsPagesTest : public RoomsTest {
 protected:
  // The page size is set after the layout and still appears in the first request's query, so that
  // request must not be built before this line runs.
  void Open(std::string_view body, int pageSize = 50) {
    Layout(Scene(body));
    paging = h.world().FindObjectOfType<PaginationSystem>();
    paging->paginationSize = pageSize;
    scroll = h.world().Find("Canvas/Page/Body/List")->GetComponent<ui::ScrollRect>();
    content = h.world().Find("Canvas/Page/Body/List/Viewport/Content");
  }
  // The scroll view reports a move away from the end, then to it, as a player's drag would.
  void ScrollToEnd() {
    paging->OnScrollChanged({0, 0.5f});
    h.Frames(1);
    paging->OnScrollChanged({0, 0});
    h.Frames(1);
  }
  // False for a missing object as well as for one that is inactive or sits under an inactive
  // parent.
  bool Shown(std::string_view path) {
    Object* o = h.world().Find("Canvas/Page/Body/" + std::string(path));
    return o && o->activeInHierarchy();
  }
  // Looks the rows up afresh at each call; a vector taken earlier does not gain the rows of a
  // later page.
  template <class Row>
  std::vector<Row*> Rows() {
    return content->GetComponentsInChildren<Row>(true);
  }

  // Being a fixture member, it sets the zone before the test body runs and restores it after each
  // test, failed or not.
  ParisTime paris;
  PaginationSystem* paging = nullptr;
  ui::ScrollRect* scroll = nullptr;
  Object* content = nullptr;
};

// Each inner list of name and value pairs becomes a JSON object, and the outer list becomes the
// array that the server sends as one page.
std::string Entries(std::initializer_list<nlohmann::json> entries) {
  return nlohmann::json(entries).dump();
}

}  // namespace

TEST(HistoryDateTest, DatesShowInTheDevicesLocalTime) {
  ParisTime paris;
  // The shown date puts the month first. Paris is two hours ahead of UTC in July, so 08:07 reads
  // 10:07; 14:00 at +05:00 is 09:00 UTC and reads 10:00 in March, before summer time starts. Text
  // that cannot be read as a date comes back unchanged.
  struct Case {
    const char* timestamp;
    const char* shown;
  } cases[] = {
      {"2030-01-31T23:30:05Z", "02/01/2030 00:30:05"},      // the next day in Paris
      {"2030-07-04T08:07:06.750Z", "07/04/2030 10:07:06"},  // summer time, fraction dropped
      {"2030-03-09T14:00:00+05:00", "03/09/2030 10:00:00"},
      {"2030-12-24 18:00:00", "12/24/2030 18:00:00"},  // no zone: already local
      {"not a date", "not a date"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistoryDetailHolderBehaviour::DateText(c.timestamp), c.shown) << c.timestamp;
}

TEST_F(ListsPagesTest, HistoryRowsShowGainsAndSpendingsPageByPage) {
  // Both amounts are positive in the answer. The sign, the red colour and the card picture of a
  // row follow from its transaction type.
  server.On("GET", "/app/historic",
            {.body = Entries({{{"timestamp", "2030-01-31T23:30:05Z"},
                               {"transactionType", "ADD_COINS"},
                               {"description", "Profile gift claimed"},
                               {"kivoCoinAmount", 50}},
                              {{"timestamp", "2030-01-30T10:00:00Z"},
                               {"transactionType", "REMOVE_COINS"},
                               {"description", "مشاركة في غرفة"},
                               {"kivoCoinAmount", 30}}})});
  Open("HistoryBody", 2);
  ASSERT_TRUE(h.WaitFor([&] { return Rows<HistoryDetailHolderBehaviour>().size() == 2; }));
  auto requests = server.RequestsTo("/app/historic");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, "page=0&size=2");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer kv1_test");

  auto rows = Rows<HistoryDetailHolderBehaviour>();
  EXPECT_EQ(rows[0]->title->text, "Profile gift claimed");
  EXPECT_EQ(rows[0]->date->text, "02/01/2030 00:30:05");
  EXPECT_EQ(rows[0]->kivoCoinAmount->text, "+50");
  EXPECT_NE(rows[0]->kivoCoinAmount->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(rows[0]->holder->sprite.path, "sprites/card.png");
  EXPECT_EQ(rows[1]->kivoCoinAmount->text, "-30");
  EXPECT_EQ(rows[1]->kivoCoinAmount->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(rows[1]->holder->sprite.path, "sprites/card_spending.png");
  EXPECT_TRUE(rows[1]->title->rightToLeft);  // Arabic descriptions are shaped
  // The number is that of the next page to ask for, so it is 1 once page 0 has been read.
  EXPECT_EQ(paging->pageNumber, 1);
  // Both rows can be scrolled to: (220 + 24) per row.
  EXPECT_FLOAT_EQ(ui::RectOf(*content).sizeDelta.y, 244 * 2);
  EXPECT_FALSE(Shown("Empty"));

  // The end of the list: after a second, the next page; an empty one adds nothing and moves on.
  server.On("GET", "/app/historic", {.body = "[]"});
  ScrollToEnd();
  // Half a second is too early for the request; the further 0.7 brings the total to 1.2 seconds,
  // past the one-second delay.
  h.Advance(0.5);
  EXPECT_EQ(server.RequestsTo("/app/historic").size(), 1u);
  h.Advance(0.7);
  ASSERT_TRUE(h.WaitFor([&] { return paging->pageNumber == 2; }));
  EXPECT_EQ(server.RequestsTo("/app/historic").at(1).query, "page=1&size=2");
  EXPECT_EQ(Rows<HistoryDetailHolderBehaviour>().size(), 2u);
  EXPECT_FLOAT_EQ(ui::RectOf(*content).sizeDelta.y, 244 * 2);
  // An empty page does not switch the paging off, so later scrolling can still find new entries.
  EXPECT_FALSE(paging->switchedOff());
}

TEST_F(ListsPagesTest, AnUnreadableHistoryPageIsAskedAgainAndAFailedOneEndsThePaging) {
  server.On("GET", "/app/historic", {.body = "<html>maintenance</html>"});
  Open("HistoryBody");
  ASSERT_TRUE(h.WaitFor(
      [&] { return h.log().Contains("Failed to parse history data from the response."); }));
  // The number stays at 0, so the next attempt asks for the same page again, as the second query
  // below shows.
  EXPECT_EQ(paging->pageNumber, 0);
  EXPECT_FALSE(paging->switchedOff());

  server.On("GET", "/app/historic", {.status = 503, .body = "{}"});
  ScrollToEnd();
  h.Advance(1.2);
  ASSERT_TRUE(h.WaitFor([&] { return paging->switchedOff(); }));
  EXPECT_EQ(server.RequestsTo("/app/historic").at(1).query, "page=0&size=50");
  EXPECT_TRUE(h.log().Contains("Error occurred while retrieving data."));
  EXPECT_TRUE(Shown("Failed"));
  // Once switched off, another scroll to the end and two seconds bring no third request. The two
  // recorded are the unreadable answer and the failed one.
  ScrollToEnd();
  h.Advance(2);
  EXPECT_EQ(server.RequestsTo("/app/historic").size(), 2u);
}

TEST_F(ListsPagesTest, AnEmptyHistoryShowsItsNotice) {
  server.On("GET", "/app/historic", {.body = "[]"});
  Open("HistoryBody");
  ASSERT_TRUE(h.WaitFor([&] { return Shown("Empty"); }));
  // An empty first page still counts as read and moves the number on.
  EXPECT_EQ(paging->pageNumber, 1);
}

TEST_F(ListsPagesTest, AGuestGetsTheGuestPanelAndNoHistoryRequest) {
  // The client id and the token are both emptied before Open, so the list meets a guest from its
  // first frame.
  h.store().SetString(keys::kClientId, "");
  h.store().SetString(keys::kToken, "");
  server.On("GET", "/app/historic", {.body = "[]"});
  Open("HistoryBody");
  h.Advance(1);
  EXPECT_NE(h.world().Find("Canvas/MainGuestPanel"), nullptr);
  EXPECT_TRUE(server.RequestsTo("/app/historic").empty());
  // Scrolling must not get round the guest check either, so the absence of requests is tested
  // again after it.
  ScrollToEnd();
  h.Advance(2);
  EXPECT_TRUE(server.RequestsTo("/app/historic").empty());
}

// Builds count entries numbered from the given start, so a second page can carry on where the
// first stopped. The score is the text "12" followed by the number: entry 1 gets "121".
std::string Winners(int from, int count) {
  nlohmann::json a = nlohmann::json::array();
  for (int i = from; i < from + count; ++i)
    a.push_back(
        {{"product", {{"productName", "Prix " + std::to_string(i)}}},
         {"client",
          {{"nickname", "joueur" + std::to_string(i)}, {"score", "12" + std::to_string(i)}}},
         {"gameLogo", ""}});
  return a.dump();
}

TEST_F(ListsPagesTest, WinnersComeInTheInterfaceLanguageWithTheirScores) {
  // The locale is shared by the whole process. The destructor selects English again even when a
  // failing ASSERT leaves the test early, so later tests do not ask for French.
  struct French {
    French() { text::Localization::Shared().SelectLocale("FR"); }
    ~French() { text::Localization::Shared().SelectLocale("EN"); }
  } french;
  server.On("GET", "/app/winner/FR", {.body = Winners(0, 2)});
  Open("WinnersBody", 2);
  h.Frames(1);
  EXPECT_TRUE(Shown("Loading"));
  ASSERT_TRUE(h.WaitFor([&] { return Rows<WinnersDetailHolderBehaviour>().size() == 2; }));
  EXPECT_EQ(server.RequestsTo("/app/winner/FR").at(0).query, "page=0&size=2");
  auto rows = Rows<WinnersDetailHolderBehaviour>();
  EXPECT_EQ(rows[1]->productName->text, "Prix 1");
  EXPECT_EQ(rows[1]->username->text, "joueur1");
  EXPECT_EQ(rows[1]->score->text, "121");
  EXPECT_FALSE(Shown("Loading"));
  // Two rows of 340 with a gap of 24 each make 728.
  EXPECT_FLOAT_EQ(ui::RectOf(*content).sizeDelta.y, (340 + 24) * 2);

  // The next page: the loading indicator at once, the request two seconds later.
  server.On("GET", "/app/winner/FR", {.body = Winners(2, 1), .hold = true});
  ScrollToEnd();
  EXPECT_TRUE(Shown("Loading"));
  // After 1.5 seconds there is still just the first page's request; 0.7 more makes 2.2, past the
  // two-second delay.
  h.Advance(1.5);
  EXPECT_EQ(server.RequestsTo("/app/winner/FR").size(), 1u);
  h.Advance(0.7);
  // The answer is held so that the query can be checked while the page is still loading; the third
  // row can appear only after Release.
  ASSERT_TRUE(server.WaitForHeld(1));
  EXPECT_EQ(server.RequestsTo("/app/winner/FR").at(1).query, "page=1&size=2");
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return Rows<WinnersDetailHolderBehaviour>().size() == 3; }));
  EXPECT_FALSE(Shown("Loading"));
  // The second page brought one row where two were asked for, and the number still moves on to 2.
  EXPECT_EQ(paging->pageNumber, 2);
}

TEST_F(ListsPagesTest, AnUnreadableWinnersPageHidesTheLoadingIndicator) {
  // This is valid JSON but an object where an array is expected, so it counts as unreadable. The
  // page number stays at 0 and the paging stays on.
  server.On("GET", "/app/winner/EN", {.body = "{\"rooms\": 3}"});
  Open("WinnersBody");
  ASSERT_TRUE(h.WaitFor(
      [&] { return h.log().Contains("Failed to parse history data from the response."); }));
  h.Frames(2);
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_EQ(paging->pageNumber, 0);
  EXPECT_FALSE(paging->switchedOff());
}

TEST_F(ListsPagesTest, AGuestSeesTheWinners) {
  h.store().SetString(keys::kClientId, "");
  h.store().SetString(keys::kToken, "");
  server.On("GET", "/app/winner/EN", {.body = Winners(0, 1)});
  Open("WinnersBody");
  ASSERT_TRUE(h.WaitFor([&] { return Rows<WinnersDetailHolderBehaviour>().size() == 1; }));
  // Unlike the history, the winners list loads for a guest and does not bring up the guest panel.
  EXPECT_EQ(h.world().Find("Canvas/MainGuestPanel"), nullptr);
}

}  // namespace kivo::test
