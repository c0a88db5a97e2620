/*
 * Drives the tap machine through a small layout as a player would: a control is pressed, frames
 * run, and the result is read from the labels and the queue of reports. A bonus is chosen before
 * Execute and applies to that payout; a plain execution is followed by a rest, a spree is not. The
 * random stream, session, clock and run state are shared by the whole process, so the fixture sets
 * them for each test. Frame time and the fixture's clock are separate: advancing frames runs down
 * the rest, while the room's finish date is judged by the clock.
 */
#include <gtest/gtest.h>

#include "core/game_session.h"
#include "core/offline_queues.h"
#include "engine/platform/recording_platform.h"
#include "engine/runtime/random.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "games/tap/button_manager_tikko.h"
#include "games/tap/cd_manager2.h"
#include "games/tap/entry_draw.h"
#include "games/tap/tk_api_manager.h"
#include "games/tap/tk_entries_manager.h"
#include "rooms/money_manager.h"
#include "rooms/timer_product.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

// The machine reduced to its controls, its labels and its three behaviours.
constexpr std::string_view kMachine = R"({"roots": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Execute", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@Machine#ButtonManagerTikko", "op": "Execute"}]}]},
    {"name": "Skip", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@Machine#ButtonManagerTikko", "op": "TimeSkipper"}]}]},
    {"name": "Double", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@Machine#ButtonManagerTikko", "op": "checkDoubleDouble"}]}]},
    {"name": "Multiply", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@Machine#ButtonManagerTikko", "op": "checkMultiply"}]}]},
    {"name": "TapTap", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@Machine#ButtonManagerTikko", "op": "checkTapTap"}]}]},
    {"name": "Tap", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@Machine#ButtonManagerTikko", "op": "count"}]}]},
    {"name": "Slider", "components": [{"type": "RectTransform"}, {"type": "Slider"}]},
    {"name": "Current", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Total", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Rest", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Closed", "components": [{"type": "RectTransform"}]}]},
  {"name": "Machine", "components": [
    {"type": "ButtonManagerTikko", "execution": "@Canvas/Execute#Button", "skipTime": "@Canvas/Skip#Button",
     "doubleDouble": "@Canvas/Double#Button", "multiplier": "@Canvas/Multiply#Button", "tapTap": "@Canvas/TapTap#Button",
     "Tap": "@Canvas/Tap#Button", "tapSlider": "@Canvas/Slider#Slider", "entriesManager": "@Machine#TKEntriesManager",
     "rest": "@Machine#CDmanager2", "closedNotice": "@Canvas/Closed"TABLE},
    {"type": "TKEntriesManager", "currentEntiesTxt": "@Canvas/Current#Label", "totalEntriesTxt": "@Canvas/Total#Label"},
    {"type": "CDmanager2", "countdownText": "@Canvas/Rest#Label"}]}]})";

// Puts extra fields for ButtonManagerTikko in place of the word TABLE, whose five letters are what
// the replace cuts out. The word stands right behind the last field, so a table must begin with
// its own comma; the empty default leaves valid JSON and the component's own values.
std::string Layout(std::string_view table = "") {
  std::string s(kMachine);
  s.replace(s.find("TABLE"), 5, table);
  return s;
}

std::vector<long long> QueuedEntries(const std::string& roomId) {
  std::vector<long long> out;
  // A body that cannot be read as entries becomes -1, so it still counts as a report and fails the
  // range checks.
  for (const auto& item : ScoreQueue::Read())
    if (item.roomId == roomId) out.push_back(EntriesOfBody(item.body).value_or(-1));
  return out;
}

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() {
    MoneyManager::ResetRunState();
    GameRandom::Shared().Seed(42);
    // The lambda reads the member at each call, so a test moves the date by assigning to now.
    TimerProduct::now = [this] { return now; };
    Room room;
    room.id = "tap-1";
    room.finishDate = "2030-01-01T00:00:00Z";
    GameSession::Begin(room, ParticipationMethod::KivoCoins);
  }
  ~MachineTest() override {
    // The clock function holds a pointer to this fixture, so it must be gone before the fixture
    // is.
    TimerProduct::now = nullptr;
    GameSession::End();
  }
  ButtonManagerTikko* Open(std::string_view table = "") {
    std::string error;
    // EXPECT is used because ASSERT leaves by a plain return, which a method that returns a
    // pointer cannot do.
    EXPECT_NE(h.LoadLayout(Layout(table), &error), nullptr) << error;
    h.Frames(2);
    machine = h.Find("Machine")->GetComponent<ButtonManagerTikko>();
    entries = h.Find("Machine")->GetComponent<TKEntriesManager>();
    return machine;
  }
  ui::Button* Control(std::string_view name) {
    return h.Find("Canvas/" + std::string(name))->GetComponent<ui::Button>();
  }
  std::string Text(std::string_view name) {
    return h.Find("Canvas/" + std::string(name))->GetComponent<ui::Label>()->text;
  }

  double now = 1'800'000'000;  // 2027
  Harness h;
  ButtonManagerTikko* machine = nullptr;
  TKEntriesManager* entries = nullptr;
};

}  // namespace

TEST_F(MachineTest, PlainDoubledAndMultipliedExecutionsQueueTheirReportsAndRest) {
  Open();
  Control("Execute")->Press();
  EXPECT_EQ(Text("Rest"), "60:00");
  h.Frames(1);
  auto queued = QueuedEntries("tap-1");
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_GE(queued[0], 50);
  EXPECT_LE(queued[0], 60);
  EXPECT_EQ(Text("Total"), std::to_string(queued[0]));
  EXPECT_EQ(Text("Current"), std::to_string(queued[0]));

  // The rest: no execution, no bonus; skipping is offered and ends it.
  EXPECT_FALSE(Control("Execute")->interactable);
  EXPECT_FALSE(Control("Double")->interactable);
  EXPECT_TRUE(Control("Skip")->interactable);
  h.Advance(1.5);
  // At least 1.5 seconds of the hour are gone, which leaves no more than 3598.5, cut to 59 minutes
  // and 58 seconds.
  EXPECT_EQ(Text("Rest"), "59:58");
  Control("Skip")->Press();
  h.Frames(1);
  EXPECT_TRUE(Control("Execute")->interactable);
  EXPECT_FALSE(Control("Skip")->interactable);

  // One bonus per execution: once doubled, the other bonuses wait.
  Control("Double")->Press();
  h.Frames(1);
  EXPECT_EQ(Text("Current"), "X2");
  EXPECT_FALSE(Control("Multiply")->interactable);
  Control("Execute")->Press();
  h.Frames(1);
  queued = QueuedEntries("tap-1");
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_TRUE(queued[1] >= 100 && queued[1] <= 120 && queued[1] % 2 == 0) << queued[1];

  // The rest also ends by itself after its hour.
  h.Advance(3601, 0.25);
  EXPECT_TRUE(Control("Execute")->interactable);
  Control("Multiply")->Press();
  h.Frames(1);
  // The multiplier is settled by pressing the bonus, before the execution, and is kept here to
  // take the payout apart: 55 * 3 = 165 divides by 3 and gives the base 55 back.
  const int times = machine->result;
  EXPECT_TRUE(times >= 2 && times <= 7);
  Control("Execute")->Press();
  h.Frames(1);
  queued = QueuedEntries("tap-1");
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[2] % times, 0);
  EXPECT_TRUE(queued[2] / times >= 50 && queued[2] / times <= 60);
  EXPECT_EQ(Text("Total"), std::to_string(queued[0] + queued[1] + queued[2]));
}

TEST_F(MachineTest, APayoutVibratesUnlessVibrationIsSwitchedOff) {
  RecordingPlatform platform;
  Open();
  Control("Execute")->Press();
  EXPECT_EQ(platform.vibration->count, 1);
  h.Frames(1);
  Control("Skip")->Press();
  h.Frames(1);
  h.store().SetInt("vibrationToggle", 0);
  Control("Execute")->Press();
  h.Frames(1);
  // The second report shows that the payout took place, so the unchanged vibration count comes
  // from the switch and not from a press that did nothing.
  EXPECT_EQ(QueuedEntries("tap-1").size(), 2u);
  EXPECT_EQ(platform.vibration->count, 1);
}

TEST_F(MachineTest, ASpreeCountsCappedTapsAndPaysThemWithAFreshBase) {
  Open();
  Control("TapTap")->Press();
  // With the spree chosen, Execute does not pay at once: it swaps the Execute button for Tap, and
  // the payout waits for the end of the spree.
  Control("Execute")->Press();
  h.Frames(1);
  EXPECT_TRUE(machine->actionActive);
  EXPECT_TRUE(h.Find("Canvas/Tap")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Execute")->activeSelf());
  // 60 taps a second for five seconds: at most 15 count each second.
  int counted = 0;
  for (int i = 0; i < 300; ++i) {
    const int before = machine->counter;
    Control("Tap")->Press();
    // A tap over the cap leaves the counter as it was and a counted one raises it by at least 1,
    // so a changed counter marks a counted tap.
    if (machine->counter != before) ++counted;
    h.Step(1.0 / 60);
  }
  h.Advance(0.5);
  EXPECT_FALSE(machine->actionActive);
  // Five seconds at 15 give 75, and one more window's worth is allowed for where the windows fall.
  // The lower bound of 60 leaves one second out.
  EXPECT_LE(counted, 5 * 15 + 15);
  EXPECT_GE(counted, 4 * 15);
  auto queued = QueuedEntries("tap-1");
  ASSERT_EQ(queued.size(), 1u);
  // Each counted tap adds 1 to 19, and the spree a base of its own.
  EXPECT_GE(queued[0], counted + 50);
  EXPECT_LE(queued[0], counted * 19 + 60);
  // A spree returns the machine to idle with no rest.
  EXPECT_TRUE(Control("Execute")->interactable);
  EXPECT_TRUE(h.Find("Canvas/Execute")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Tap")->activeSelf());
}

TEST_F(MachineTest, TheTotalIsTheRoomsBackendTotalPlusItsQueuedReports) {
  ScoreQueue::Append("other-room", EntriesBody(999));
  ScoreQueue::Append("tap-1", EntriesBody(40));
  Open();
  EXPECT_EQ(Text("Total"), "40");
  entries->SetBackendTotal("other-room", 5000);  // another room's total is not this one's
  EXPECT_EQ(Text("Total"), "40");
  entries->SetBackendTotal("tap-1", 300);
  EXPECT_EQ(Text("Total"), "340");
  // Delivered, the report counts in the backend's total: the sum does not drop meanwhile.
  for (const auto& item : ScoreQueue::Read())
    if (item.roomId == "tap-1") ScoreQueue::Remove(item.key);
  // With the report gone from the queue a plain sum would now be 300; the 340 must hold until the
  // backend answers again.
  h.Advance(1);
  EXPECT_EQ(Text("Total"), "340");

  // An empty answer is 0 for the room; a failed one changes nothing.
  auto* api = h.Find("Machine")->AddComponent<TKApiManager>();
  api->SetEnabled(false);  // answers are handed in by hand, no request
  api->entriesManager = Ref<TKEntriesManager>(entries);
  api->roomId = "tap-1";
  // True means that the answer was taken. It replaces the total held so far, which is why an empty
  // answer brings 340 down to 0 and the later 77 is shown as 77.
  EXPECT_TRUE(api->HandleDataCallback(std::string("")));
  EXPECT_EQ(Text("Total"), "0");
  EXPECT_FALSE(api->HandleDataCallback(std::nullopt));
  EXPECT_TRUE(api->HandleDataCallback(std::string(R"({"entrys": 77, "refreshDate": null})")));
  EXPECT_EQ(Text("Total"), "77");

  // Kept for the next opening of this room only.
  EXPECT_EQ(h.store().GetInt("totalEntries"), 77);
  EXPECT_EQ(h.store().GetString("totalEntriesRoom"), "tap-1");
}

TEST_F(MachineTest, TheMachineStopsAtTheRoomsFinishDate) {
  Open();
  now = *TimerProduct::ParseDate("2030-01-01T00:00:01Z");
  h.Frames(1);
  EXPECT_FALSE(Control("Execute")->interactable);
  EXPECT_FALSE(Control("Skip")->interactable);
  EXPECT_TRUE(h.Find("Canvas/Closed")->activeSelf());
  // Called directly, past the disabled button, so the method has to refuse by itself.
  machine->Execute();
  h.Frames(1);
  EXPECT_TRUE(QueuedEntries("tap-1").empty());
}

TEST_F(MachineTest, LayoutTablesThatCannotDrawAreRefused) {
  // The three tables fail for different reasons: weights that add up to 0, a negative weight
  // although 3 - 1 is still positive, and a multiplier of 0.
  for (std::string_view table : {R"(, "numberProbabilities": [0, 0], "numbers": [2, 3])",
                                 R"(, "numberProbabilities": [3, -1], "numbers": [2, 3])",
                                 R"(, "numberProbabilities": [1, 1], "numbers": [0, 3])"}) {
    std::string error;
    EXPECT_EQ(h.LoadLayout(Layout(table), &error), nullptr) << table;
    // Both field names contain the word number, so the error has to point at the table and not
    // just report a failed load.
    EXPECT_NE(error.find("number"), std::string::npos) << error;
  }
}

}  // namespace kivo::test
