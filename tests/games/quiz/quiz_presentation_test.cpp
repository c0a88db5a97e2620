// The quiz screen's look and feel driven through the controller: the border after a verdict,
// the counted score, vibration and keeping the display awake, the answers' fly-out, the sound
// buttons, and the tutorial gate of the level screen.
#include <gtest/gtest.h>

#include "core/game_session.h"
#include "core/store_keys.h"
#include "engine/platform/recording_platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "games/quiz/answer_proprety.h"
#include "games/quiz/brainko_tutorial_manager.h"
#include "games/quiz/number_counter.h"
#include "games/quiz/power_ups.h"
#include "games/quiz/quizz_manager.h"
#include "rooms/money_manager.h"
#include "tests/games/quiz/quiz_fixture.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

// Builds the JSON of one answer button, named A0 to A3. Its click goes to CheckAnswer on the same
// object. No myQuizzManager is set here, so a press has to reach the controller without that
// reference.
std::string Answer(int i, const char* state) {
  return R"({"name": "A)" + std::to_string(i) +
         R"(", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "@.#Answer_Proprety", "op": "CheckAnswer"}]},
      {"type": "Answer_Proprety", "myState": ")" +
         state + R"(", "answerBg": "@.#Image", "answerText": "@./T#Label"},
      {"type": "RotateAnimation", "FiftyFifty": true}],
     "children": [{"name": "T", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]})";
}

// The scene leaves out the question, time and results references, so the controller also runs with
// those unset. SoundOn is laid out visible and SoundOff hidden, which is what the sound test sees
// when no switch is stored. The counter takes 0.5 s to reach a new score.
std::string Scene() {
  return R"({"roots": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Score", "components": [{"type": "RectTransform"}, {"type": "Label"},
      {"type": "NumberCounter", "Text": "@.#Label", "Duration": 0.5}]},
    {"name": "Border", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "SoundOn", "components": [{"type": "RectTransform"}]},
    {"name": "SoundOff", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "Fifty", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Answers", "components": [{"type": "RectTransform", "sizeDelta": [1000, 800]}], "children": [)" +
         Answer(0, "Up") + ",\n" + Answer(1, "Down") + ",\n" + Answer(2, "Left") + ",\n" +
         Answer(3, "Right") + R"(]}]},
  {"name": "Quiz", "components": [{"type": "QuizzManager",
    "Buttons": ["@Canvas/Answers/A0#Answer_Proprety", "@Canvas/Answers/A1#Answer_Proprety", "@Canvas/Answers/A2#Answer_Proprety", "@Canvas/Answers/A3#Answer_Proprety"],
    "scoreCounter": "@Canvas/Score#NumberCounter", "winLoseBorder": "@Canvas/Border#Image",
    "winBorder": "sprites/quiz_border_win.png", "loseBorder": "sprites/quiz_border_lose.png",
    "soundOnButton": "@Canvas/SoundOn", "soundOffButton": "@Canvas/SoundOff",
    "fiftyFiftyButton": "@Canvas/Fifty#Button"}]}]})";
}

// The recording platform outlives the screen the harness tears down.
struct WithRecordingPlatform {
  RecordingPlatform platform;
};

// The order of the bases matters: the platform is built before QuizRoomTest with its harness, and
// destroyed after it. Swapping them would leave the screen's teardown without its platform.
class QuizPresentationTest : public WithRecordingPlatform, public QuizRoomTest {
 protected:
  QuizPresentationTest() : QuizRoomTest(1, ScoreData{1, 0, 0, 1}) {
    // Stored in the constructor, after the base has set the language to EN, so the full set is
    // already there when a test opens the screen.
    QuizzData::Regular().Store(ElevenQuestions(), QuizzData::LanguageSource("EN"));
  }
  QuizzManager* Open() { return OpenQuiz(Scene()); }
  Object* Button(int i) { return h.Find("Canvas/Answers/A" + std::to_string(i)); }
  // Presses through the real button, so the layout's click wiring is tested too. The right button
  // is asked of the flow, not assumed from the order of the answers. A wrong press takes the next
  // button, with 3 wrapping to 0; after a fifty-fifty that neighbour may be eliminated and ignore
  // the press.
  void Press(QuizzManager* quiz, bool right) {
    int target = quiz->flow()->CorrectButton();
    if (!right) target = (target + 1) % 4;
    Button(target)->GetComponent<ui::Button>()->Press();
  }
  // Roots that are not there are skipped, so this may be called before anything was opened. The
  // frame afterwards lets the world finish with the destroyed objects before a test looks again or
  // loads a new layout.
  void Close() {
    for (const char* root : {"Canvas", "Quiz"})
      if (Object* o = h.Find(root)) h.world().Destroy(o);
    h.Frames(1);
  }
  ui::Image* Border() { return h.Find("Canvas/Border")->GetComponent<ui::Image>(); }
};

}  // namespace

TEST_F(QuizPresentationTest, AVerdictFlashesItsBorderCountsTheScoreAndVibrates) {
  QuizzManager* quiz = Open();
  EXPECT_EQ(Border()->color.a, 0) << "the border is hidden until a verdict";
  EXPECT_TRUE(Platform::screenAwake().kept());
  // A question has 50 s and scores the whole seconds left: 47.5 s gives 47. Stopping at half a
  // second keeps small timing differences from changing the points.
  h.Advance(2.5);
  Press(quiz, true);  // 47 points
  EXPECT_EQ(Border()->color.a, 1);
  EXPECT_NE(Border()->sprite.path.find("quiz_border_win"), std::string::npos);
  EXPECT_EQ(platform.vibration->pulses, (std::vector<RecordingVibration::Pulse>{{300, 255}}));
  auto* counter = h.Find("Canvas/Score")->GetComponent<NumberCounter>();
  // 0.1 s is well inside the counter's 0.5 s, so the value must lie strictly between the start and
  // 47.
  h.Advance(0.1);
  EXPECT_GT(counter->value(), 0);
  EXPECT_LT(counter->value(), 47) << "the score counts up";
  // Longer than both the count and the pause after a verdict, so the next question is open for the
  // wrong press below.
  h.Advance(2.1);
  EXPECT_EQ(counter->value(), 47);
  EXPECT_EQ(Border()->color.a, 0) << "hidden again after the pause";

  Press(quiz, false);  // a wrong answer: red, and three short pulses 0.2 s apart
  EXPECT_NE(Border()->sprite.path.find("quiz_border_lose"), std::string::npos);
  // The pulses start at about 0, 0.2 and 0.4 s, so all three are out by now. With the one from the
  // right answer that makes 4.
  h.Advance(0.7);
  EXPECT_EQ(platform.vibration->pulses.size(), 4u);
  EXPECT_EQ(platform.vibration->pulses.back(), (RecordingVibration::Pulse{100, 255}));

  // The player's switch turns vibration off.
  h.store().SetInt(keys::kVibrationToggle, 0);
  // The first wait ends the pause, the second goes into the next question. The screen stays open
  // while the switch changes, so a count still at 4 shows that the stored value is respected
  // without reopening.
  h.Advance(2.1);
  h.Advance(1);
  Press(quiz, true);
  EXPECT_EQ(platform.vibration->pulses.size(), 4u);
}

// The request to stay awake belongs to the screen, so destroying its objects must release it, with
// no quit or finish called first.
TEST_F(QuizPresentationTest, TheDisplayMaySleepOnceTheQuizScreenIsGone) {
  Open();
  EXPECT_TRUE(Platform::screenAwake().kept());
  Close();
  EXPECT_FALSE(Platform::screenAwake().kept());
}

TEST_F(QuizPresentationTest, EliminatedAnswersFlyOutUnpressableAndThenHide) {
  MoneyManager::coins = 100;
  // FiftyFifty does nothing unless the power-up is owned, so the test stops here if the purchase
  // fails.
  ASSERT_EQ(PowerUpOwnership::Buy(h.store(), "Fifty/Fifty", 30),
            PowerUpOwnership::BuyResult::Bought);
  QuizzManager* quiz = Open();
  quiz->FiftyFifty();
  // Which two answers go is not fixed, so their indices are collected from the flow.
  std::vector<int> out;
  for (int i = 0; i < 4; ++i)
    if (quiz->flow()->Buttons()[i].myState == States::Disabled) out.push_back(i);
  ASSERT_EQ(out.size(), 2u);
  // Read before any further frame runs, so this is still the place the layout gave the button. It
  // is the reference for both the flight and the return.
  const Vec2 laidOut = Button(out[0])->GetComponent<ui::RectTransform>()->anchoredPosition;
  h.Advance(1);
  for (int i : out) {
    EXPECT_TRUE(Button(i)->activeSelf()) << "still flying";
    Button(i)->GetComponent<ui::Button>()->Press();  // pressing a flying answer does nothing
  }
  EXPECT_FALSE(quiz->flow()->Judged());
  const Vec2 flying = Button(out[0])->GetComponent<ui::RectTransform>()->anchoredPosition;
  EXPECT_TRUE(flying.x != laidOut.x || flying.y != laidOut.y) << "on its way out";
  // 2.2 s after the elimination the flight is over. The button is hidden but its position is
  // restored, since the same objects serve the next question and must reappear where they were
  // laid out.
  h.Advance(1.2);
  for (int i : out) EXPECT_FALSE(Button(i)->activeSelf()) << "out of sight, then hidden";
  const Vec2 back = Button(out[0])->GetComponent<ui::RectTransform>()->anchoredPosition;
  EXPECT_TRUE(back.x == laidOut.x && back.y == laidOut.y) << "back in its place";
  // The next question shows every button again.
  Press(quiz, true);
  h.Advance(2.1);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Button(i)->activeSelf());
}

// The screen reads the stored switches when it opens, so each case sets them first and then opens
// a new screen. One switch still on is enough to show the sound-on button in the mixed case.
TEST_F(QuizPresentationTest, SoundButtonsFollowTheStoredSwitches) {
  struct Case {
    const char* name;
    int music, sfx;  // -1: not stored
    bool soundOnShown;
  } cases[] = {{"neither stored: as laid out", -1, -1, true},
               {"music off, effects on", 0, 1, true},
               {"both off", 0, 0, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store outlives the screens, so values of the previous case must go before -1 can mean
    // not stored.
    h.store().DeleteKey(keys::kMusicToggle);
    h.store().DeleteKey(keys::kSfxToggle);
    if (c.music >= 0) h.store().SetInt(keys::kMusicToggle, c.music);
    if (c.sfx >= 0) h.store().SetInt(keys::kSfxToggle, c.sfx);
    Close();
    Open();
    EXPECT_EQ(h.Find("Canvas/SoundOn")->activeSelf(), c.soundOnShown);
    EXPECT_EQ(h.Find("Canvas/SoundOff")->activeSelf(), !c.soundOnShown);
  }
  // The last case left both switches off, so unmuting first makes a visible change, and muting
  // then has something to undo.
  QuizzManager* quiz = h.Find("Quiz")->GetComponent<QuizzManager>();
  quiz->UnMuteEverything();
  EXPECT_TRUE(h.Find("Canvas/SoundOn")->activeSelf());
  quiz->MuteEverything();
  EXPECT_FALSE(h.Find("Canvas/SoundOn")->activeSelf());
  EXPECT_TRUE(h.Find("Canvas/SoundOff")->activeSelf());
}

// Both visits share one harness and so one store: the first finishes the tutorial, the second
// loads the same layout again and must find the shop open instead.
TEST(BrainkoTutorial, ShowsUntilFinishedOnceThenTheShopShows) {
  Harness h;
  constexpr std::string_view kScene = R"({"roots": [
    {"name": "Shop", "active": false},
    {"name": "Tutorial", "components": [{"type": "BrainkoTutorialManager", "tutorialCanvas": "@Tutorial",
      "buyBonusPanel": "@Shop", "pages": ["@Tutorial/P1", "@Tutorial/P2"], "showOnStart": true}],
     "children": [{"name": "P1"}, {"name": "P2"}]}]})";
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    // Clears the layout of the previous visit so that Find cannot return its objects; on the first
    // visit there is nothing to remove.
    for (const char* root : {"Shop", "Tutorial"})
      if (Object* o = h.Find(root)) h.world().Destroy(o);
    h.Frames(1);
    std::string error;
    ASSERT_NE(h.LoadLayout(kScene, &error), nullptr) << error;
    h.Frames(2);
    Object* tutorial = h.Find("Tutorial");
    if (visit == 1) {
      EXPECT_FALSE(tutorial->activeSelf()) << "finished once, never shown again";
      EXPECT_TRUE(h.Find("Shop")->activeSelf());
      break;
    }
    EXPECT_TRUE(tutorial->activeSelf());
    EXPECT_FALSE(h.Find("Shop")->activeSelf());
    EXPECT_TRUE(h.Find("Tutorial/P1")->activeSelf());
    EXPECT_FALSE(h.Find("Tutorial/P2")->activeSelf());
    auto* gate = tutorial->GetComponent<BrainkoTutorialManager>();
    gate->NextPage();
    EXPECT_TRUE(h.Find("Tutorial/P2")->activeSelf());
    // Reaching the last page does not count as finishing. The flag is written by the NextPage that
    // leaves it.
    EXPECT_EQ(h.store().GetInt(keys::kTutoBrainko), 0);
    gate->NextPage();  // the last page finishes it
    EXPECT_EQ(h.store().GetInt(keys::kTutoBrainko), 1);
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_TRUE(h.Find("Shop")->activeSelf());
  }
}

}  // namespace kivo::test
