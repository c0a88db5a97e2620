// Screens opened by name, the guest entry and the main screen's tabs, on the real scenes and
// on small fixtures, driven frame by frame with synthetic touches.
#include <gtest/gtest.h>

#include <string>

#include "core/change_color_button.h"
#include "core/main_ui_manager.h"
#include "core/my_scene_manager.h"
#include "core/store_keys.h"
#include "core/swipe_controller_main.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_pass.h"
#include "rooms/get_coin_animation.h"
#include "rooms/money_manager.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {

// Looked up afresh on each use, because the object belongs to the loaded scene and a scene change
// replaces it.
mySceneManager* SceneManagerOf(Harness& h) {
  return h.world().FindObjectOfType<mySceneManager>();
}

// The flag is the one key that must outlive the wipe. The token, client id and nickname stand for
// a player who was signed in before, and none of them may reach the guest's session.
TEST(GuestEntry, KeepsTheIntroductionFlagAndWipesTheRestToDisk) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.store().SetString(keys::kToken, "secret-token");
  h.store().SetString(keys::kClientId, "42");
  h.store().SetString(keys::kNickname, "Sami");
  h.store().SetInt(keys::kFirstTimeUser, 1);
  h.Step();

  // This only asks for the scene. The change happens when the frame ends, so the name is checked
  // both before and after the next Step.
  SceneManagerOf(h)->LoadMainAsGuest();
  EXPECT_EQ(h.world().activeSceneName(), "Auth") << "the screen changes at the end of the frame";
  h.Step();
  EXPECT_EQ(h.world().activeSceneName(), "Main");

  h.ReopenStore();  // as the next start would find it
  EXPECT_EQ(h.store().GetInt(keys::kFirstTimeUser), 1);
  for (auto key : {keys::kToken, keys::kClientId, keys::kNickname})
    EXPECT_FALSE(h.store().HasKey(key)) << key.name;
}

TEST(OpenScene, AGuestAskingForTheProfileGetsTheGuestPanelAndStays) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  // Shows that the panel found later was made by the request and was not part of the scene from
  // the start.
  ASSERT_EQ(h.Find("Canvas/MainGuestPanel"), nullptr);

  SceneManagerOf(h)->Scene("Profile");
  EXPECT_FALSE(h.world().sceneLoadPending());
  Object* panel = h.Find("Canvas/MainGuestPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());

  // A stored client id is all that changes between the two requests, so it is what separates a
  // player from a guest here.
  h.store().SetString(keys::kClientId, "42");
  SceneManagerOf(h)->Scene("Profile");
  EXPECT_TRUE(h.world().sceneLoadPending()) << "a signed-in player opens the profile";
}

// The request for Auth at the end shows that the manager still opens other screens, so the refusal
// depends on the name and not on a manager that has stopped working.
TEST(OpenScene, TheScreenShowingIsNotOpenedAgain) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  SceneManagerOf(h)->Scene("Main");
  EXPECT_TRUE(h.log().Contains("Scene Main is already loaded."));
  EXPECT_FALSE(h.world().sceneLoadPending());
  SceneManagerOf(h)->Scene("Auth");
  EXPECT_TRUE(h.world().sceneLoadPending());
}

TEST(OpenScene, GoBrainkoFollowsThePartnerQuizFlag) {
  // Each flag value gets a harness of its own, so the scene opened in the first round cannot
  // affect the second.
  for (bool sondage : {false, true}) {
    Harness h;
    auto* root = h.LoadLayout(R"({"name": "S", "components": [{"type": "mySceneManager"}]})");
    ASSERT_NE(root, nullptr);
    auto* scenes = root->GetComponent<mySceneManager>();
    scenes->SetSondageState(sondage);
    scenes->GoBrainko();
    h.Step();
    EXPECT_EQ(h.world().activeSceneName(), sondage ? "PartnerBrainko" : "Brainko")
        << "the chosen quiz opens";
  }
}

// Three tabs over the lower half of the screen; each set's second object is two levels below
// its tab label. Set 1 can be emptied by the test.
constexpr const char* kTabs = R"({"roots": [{"name": "Canvas", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [1, 0.5], "sizeDelta": [0, 0]}]},
    {"name": "Tab0", "components": [{"type": "Label", "text": "New"}, {"type": "ChangeColorButton",
      "colorGreen": "#00FF00", "colorBlack": "#000000"}],
     "children": [{"name": "U", "children": [{"name": "Bar"}]}]},
    {"name": "Tab1", "components": [{"type": "Label", "text": "Mine"}, {"type": "ChangeColorButton",
      "colorGreen": "#00FF00", "colorBlack": "#000000"}],
     "children": [{"name": "U", "children": [{"name": "Bar"}]}]},
    {"name": "Tab2", "components": [{"type": "Label", "text": "Closed"}, {"type": "ChangeColorButton",
      "colorGreen": "#00FF00", "colorBlack": "#000000"}],
     "children": [{"name": "U", "children": [{"name": "Bar"}]}]},
    {"name": "List0"}, {"name": "List1"}, {"name": "List2"}
  ]},
  {"name": "Tabs", "components": [{"type": "SwipeControllerMain", "swipeThreshold": 100,
    "swipeArea": "@Canvas/Area#RectTransform", "currentSetIndex": %START%,
    "newArrivals": ["@Canvas/List0", "@Canvas/Tab0/U/Bar"],
    "currentGames": %SET1%,
    "closedGames": ["@Canvas/List2", "@Canvas/Tab2/U/Bar"]}]}
]})";

// Fills in the two placeholders. The lengths 7 and 6 are those of %START% and %SET1%, and the
// second is searched for after the first replacement, which may have moved it.
std::string TabsLayout(int start, bool emptySet1) {
  std::string s = kTabs;
  s.replace(s.find("%START%"), 7, std::to_string(start));
  s.replace(s.find("%SET1%"), 6, emptySet1 ? "[]" : R"(["@Canvas/List1", "@Canvas/Tab1/U/Bar"])");
  return s;
}

// Down, move and up each get a frame of their own, so the components see the touch begin, move and
// end in separate updates.
void Swipe(Harness& h, Vec2 from, Vec2 to) {
  h.world().input().PointerDown(0, from);
  h.Step();
  h.world().input().PointerMove(0, to);
  h.Step();
  h.world().input().PointerUp(0, to);
  h.Step();
}

// Each row swipes once and names the tab that must then be current. With three tabs, a right swipe
// from 0 goes to 2 and a left swipe from 2 goes to 0. With set 1 empty, a left swipe from 0 passes
// over 1 and lands on 2. The threshold is 100 and must be exceeded: 500 to 600 is exactly 100 and
// does nothing.
TEST(RoomTabs, SwipesMoveBetweenTabsWrappingAndSkippingEmptyOnes) {
  struct Case {
    const char* what;
    int start;
    bool emptySet1;
    Vec2 from, to;
    int expected;
  } cases[] = {
      {"right on the first tab wraps to the closed rooms", 0, false, {300, 600}, {700, 600}, 2},
      {"left on the last tab wraps to the new rooms", 2, false, {900, 600}, {300, 600}, 0},
      {"left moves to the next tab", 0, false, {900, 600}, {300, 600}, 1},
      {"an empty tab is skipped", 0, true, {900, 600}, {300, 600}, 2},
      {"a swipe of exactly the threshold changes nothing", 0, false, {500, 600}, {600, 600}, 0},
      {"a swipe ending outside the area changes nothing", 0, false, {900, 600}, {300, 1800}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    std::string error;
    auto* canvas = h.LoadLayout(TabsLayout(c.start, c.emptySet1), &error);
    ASSERT_NE(canvas, nullptr) << error;
    h.Step();
    // The swipe area takes its size from its anchors, so the layout is worked out before the first
    // touch is tested against it.
    ui::UpdateLayout(h.world());
    auto* tabs = h.world().FindObjectOfType<SwipeControllerMain>();
    Swipe(h, c.from, c.to);
    EXPECT_EQ(tabs->currentSetIndex, c.expected);
    for (int i = 0; i < 3; ++i) {
      bool current = i == c.expected;
      std::string n = std::to_string(i);
      // An emptied set 1 no longer refers to List1, so nothing switches that object off and it
      // stays active as the layout made it.
      EXPECT_EQ(h.Find("Canvas/List" + n)->activeSelf(), current || (c.emptySet1 && i == 1)) << n;
      auto* label = h.Find("Canvas/Tab" + n)->GetComponent<ui::Label>();
      // The label of an emptied tab is not checked. For the others green is #00FF00 and black is
      // #000000, so the green channel alone tells the current tab from the rest.
      if (!(c.emptySet1 && i == 1)) {
        EXPECT_EQ(label->color.g, current ? 1.f : 0.f) << n;
      }
    }
  }
}

TEST(RoomTabs, TabButtonsChooseASetDirectly) {
  Harness h;
  ASSERT_NE(h.LoadLayout(TabsLayout(0, false)), nullptr);
  h.Step();
  auto* tabs = h.world().FindObjectOfType<SwipeControllerMain>();
  // Goes from set 0 straight to set 2 without passing set 1, which a single swipe to the left
  // would have chosen.
  tabs->OnButtonClick(2);
  EXPECT_EQ(tabs->currentSetIndex, 2);
  EXPECT_TRUE(h.Find("Canvas/List2")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/List0")->activeSelf());
  // The bar is the second object of the set and lies two levels below its tab, so this shows that
  // the whole set is switched on and not just its list.
  EXPECT_TRUE(h.Find("Canvas/Tab2/U/Bar")->activeSelf());
}

TEST(Counters, EveryTaggedLabelShowsTheBalanceAndNamesATaglessOne) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  // The balances are static members and not part of the scene, so they are set by hand, with
  // different values that would reveal swapped labels.
  MoneyManager::coins = 120;
  MoneyManager::tickets = 7;
  // Carries the tag but has no Label. The update must log an error naming the tag and still fill
  // in the real counters.
  auto* extra = h.LoadLayout(R"({"name": "Odd", "tag": "CoinsText"})");
  ASSERT_NE(extra, nullptr);
  h.Step();
  // An amount of 0 leaves the balance as it is, so the labels show exactly the values set above.
  MainUiManager::instance->UpdateMoney(0);
  EXPECT_EQ(h.Find("Canvas/Header/Coins/CoinsText")->GetComponent<ui::Label>()->text, "120");
  EXPECT_EQ(h.Find("Canvas/Header/Tickets/TicketsText")->GetComponent<ui::Label>()->text, "7");
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "CoinsText"));
}

TEST(Counters, TheCollectEffectFindsTheHeaderCountersByTheirNames) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  Object* collect = h.LoadLayout(
      R"({"name": "Collect", "components": [{"type": "RectTransform"}, {"type": "GetCoinAnimation"}]})");
  ASSERT_NE(collect, nullptr);
  // The effect's holders are read only after the new object has had a frame in which to start.
  h.Step();
  auto* effect = collect->GetComponent<GetCoinAnimation>();
  EXPECT_EQ(effect->coinsHolder.Get(), h.Find("Canvas/Header/Coins/CoinsText"));
  EXPECT_EQ(effect->ticketsHolder.Get(), h.Find("Canvas/Header/Tickets/TicketsText"));
  // Without this, two failed lookups would both be null and the comparison would still pass.
  EXPECT_NE(effect->coinsHolder.Get(), nullptr);
}

// The static instance must follow the scene. If it still named the manager of the closed screen,
// the page buttons of the reopened one would reach the wrong object.
TEST(MainScreen, AReopenedScreenIsServedByItsOwnManager) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  MainUiManager* first = MainUiManager::instance;
  ASSERT_NE(first, nullptr);
  // The language button reloads the screen: its page buttons must still work.
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  MainUiManager* second = MainUiManager::instance;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Exactly one manager is left, so the new one neither removed itself on account of the old one
  // nor shares the screen with it.
  EXPECT_EQ(h.world().FindObjectsOfType<MainUiManager>().size(), 1u);
  Object* shop = h.Find("Canvas/Pages/ShopPage");
  second->OpenPage(shop);
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Pages/MainPage")->activeSelf());

  // A second manager in a screen whose manager is alive removes itself at once.
  auto* late = h.LoadLayout(R"({"name": "Late", "components": [{"type": "MainUiManager"}]})");
  h.Step();
  // The rule for two managers alive at the same time: the first keeps the instance and the
  // newcomer's whole object goes.
  EXPECT_EQ(MainUiManager::instance, second);
  EXPECT_EQ(h.Find("Late"), nullptr);
  (void)late;
}

TEST(MainScreen, PlayToEarnOpensTheMainScreenOnItsPlayToEarnPage) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  SceneManagerOf(h)->LoadMainPlayToEarn();
  // Runs a short stretch of time and not a single frame, since the page is chosen only once the
  // requested scene is up.
  h.Advance(0.1);
  EXPECT_EQ(h.world().activeSceneName(), "Main");
  // The scene is called Main before and after, so its name cannot show that anything happened; the
  // pages can.
  EXPECT_TRUE(h.Find("Canvas/Pages/Play to earn page")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Pages/MainPage")->activeSelf());
}

TEST(MainScreen, AnErrorMessageShowsForItsTimeThenClears) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  auto* label = h.Find("Canvas/ErrorText")->GetComponent<ui::Label>();
  MainUiManager::instance->SetErrorMessage("No connection");
  h.Step();
  EXPECT_EQ(label->text, "No connection");
  // The time is read from the manager, so the test follows a changed setting. The text is checked
  // 0.1 seconds before the end, and the 0.2 seconds that follow carry the clock past it.
  h.Advance(MainUiManager::instance->errorTextTime - 0.1);
  EXPECT_EQ(label->text, "No connection");
  h.Advance(0.2);
  EXPECT_EQ(label->text, "");
}

}  // namespace
}  // namespace kivo::test
