/*
 * Plays the quiz screen through its controller and real button presses, with time moved by hand.
 * Each question goes from countdown to a single verdict, a pause of about two seconds and the next
 * question; the tenth ends the quiz, which updates the room, shows the results and queues one
 * report. The question holder must have a full set in the stored language when the screen opens,
 * otherwise the quiz stays closed until a fetch brings one.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/game_session.h"
#include "core/store_keys.h"
#include "engine/ui/button.h"
#include "games/quiz/answer_proprety.h"
#include "games/quiz/power_ups.h"
#include "games/quiz/quizz_manager.h"
#include "rooms/money_manager.h"
#include "tests/games/quiz/quiz_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::test {

namespace {

// A quiz screen reduced to what the controller drives: four answers, the labels, the results
// panel, the blocker and two power-up controls.
constexpr std::string_view kQuizScene = R"({"roots": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Question", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Theme", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Time", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Score", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
    {"name": "Blocker", "components": [{"type": "RectTransform"}]},
    {"name": "Win", "components": [{"type": "RectTransform"}], "children": [
      {"name": "WinScore", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
    {"name": "Fifty", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Double", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "A0", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@.#Answer_Proprety", "op": "CheckAnswer"}]},
      {"type": "Answer_Proprety", "myState": "Up", "answerBg": "@.#Image", "answerText": "@./T#Label", "myQuizzManager": "@Quiz#QuizzManager"}],
     "children": [{"name": "T", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
    {"name": "A1", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@.#Answer_Proprety", "op": "CheckAnswer"}]},
      {"type": "Answer_Proprety", "myState": "Down", "answerBg": "@.#Image", "answerText": "@./T#Label", "myQuizzManager": "@Quiz#QuizzManager"}],
     "children": [{"name": "T", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
    {"name": "A2", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@.#Answer_Proprety", "op": "CheckAnswer"}]},
      {"type": "Answer_Proprety", "myState": "Left", "answerBg": "@.#Image", "answerText": "@./T#Label", "myQuizzManager": "@Quiz#QuizzManager"}],
     "children": [{"name": "T", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
    {"name": "A3", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [{"target": "@.#Answer_Proprety", "op": "CheckAnswer"}]},
      {"type": "Answer_Proprety", "myState": "Right", "answerBg": "@.#Image", "answerText": "@./T#Label", "myQuizzManager": "@Quiz#QuizzManager"}],
     "children": [{"name": "T", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}]},
  {"name": "Quiz", "components": [{"type": "QuizzManager",
    "Buttons": ["@Canvas/A0#Answer_Proprety", "@Canvas/A1#Answer_Proprety", "@Canvas/A2#Answer_Proprety", "@Canvas/A3#Answer_Proprety"],
    "QuestionHolder": "@Canvas/Question#Label", "QuestionThemeHolder": "@Canvas/Theme#Label",
    "timeText": "@Canvas/Time#Label", "scoreText": "@Canvas/Score#Label", "WinScore": "@Canvas/Win/WinScore#Label",
    "winCanvas": "@Canvas/Win", "screenBlocker": "@Canvas/Blocker",
    "fiftyFiftyButton": "@Canvas/Fifty#Button", "doubleScoreButton": "@Canvas/Double#Button"}]}]})";

class QuizScreenTest : public QuizRoomTest {
 protected:
  // Starts at level 3 with 100 points, so that a level carried forward and points added to an
  // earlier total both show up in the results.
  QuizScreenTest() : QuizRoomTest(3, ScoreData{3, 100, 100, 1}) {}
  QuizzManager* Open() { return OpenQuiz(kQuizScene); }
  // Finds the right button through the flow at each call, as its place may differ between
  // questions. Called again within the pause, it still aims at the question just judged.
  void Press(QuizzManager* quiz, bool right) {
    const QuestionFlow* flow = quiz->flow();
    int target = flow->CorrectButton();
    if (!right) target = (target + 1) % 4;
    h.Find("Canvas/A" + std::to_string(target))->GetComponent<ui::Button>()->Press();
  }
};

}  // namespace

// Every question is answered with 46.5 s of its 50 left, so ten give 460. The report carries those
// 460, while the results label and the room show 560, with the earlier 100 added. Level 3 moves on
// to 4.
TEST_F(QuizScreenTest, TenRightAnswersScoreTheSecondsLeftAndEndWithOneReport) {
  QuizzData::Regular().Store(ElevenQuestions(), QuizzData::LanguageSource("EN"));
  QuizzManager* quiz = Open();
  ASSERT_NE(quiz->flow(), nullptr);
  int expected = 0;
  for (int q = 0; q < 10; ++q) {
    h.Advance(3.5);  // 46.5 s left: 46 points
    expected += 46;
    Press(quiz, true);
    Press(quiz, false);  // a second press in the same question counts for nothing
    // The wait must outlast the pause, or the next press would still land in the judged question.
    // After the tenth question this same wait brings the end of the quiz.
    h.Advance(2.1);      // the pause between questions
  }
  EXPECT_EQ(quiz->myScore(), expected);
  ASSERT_TRUE(quiz->report());
  EXPECT_EQ(quiz->report()->body, R"({"details": {"score": 460, "currentLevel": 4}})");
  EXPECT_TRUE(h.Find("Canvas/Win")->activeSelf());
  EXPECT_EQ(h.Find("Canvas/Win/WinScore")->GetComponent<ui::Label>()->text, "560");
  EXPECT_EQ(room->scoreData->currentLevel, 4);
  // Queued once, for the session's room, and on disk.
  h.ReopenStore();
  EXPECT_EQ(h.store().GetString(keys::kUserScoreRequests),
            R"({"details": {"score": 460, "currentLevel": 4}};)");
  EXPECT_EQ(h.store().GetString(keys::kRoomIds), "r1,");
  quiz->QuitQuizz();  // quitting after the end reports nothing more
  EXPECT_EQ(room->scoreData->score, 560);
  EXPECT_EQ(h.store().GetString(keys::kRoomIds), "r1,");
}

// The question ends by time-out first, so the late right answer must earn nothing. It must not
// start a second pause either: the number, counted from 0, is 1 afterwards and not 2.
TEST_F(QuizScreenTest, ATimeOutAndAPressInOneFrameJudgeTheQuestionOnce) {
  QuizzData::Regular().Store(ElevenQuestions(), QuizzData::LanguageSource("EN"));
  QuizzManager* quiz = Open();
  // Leaves about a hundredth of a second on the clock, so that the single 0.05 s step below
  // crosses zero.
  h.Advance(49.99);
  h.Step(0.05);       // the countdown runs out in this frame...
  Press(quiz, true);  // ...and a right answer lands in the same one
  EXPECT_EQ(quiz->myScore(), 0);
  h.Advance(2.1);
  EXPECT_EQ(quiz->flow()->QuizzNumber(), 1);
}

// Buys just one of the two power-ups, so the same screen shows an owned one working and an unowned
// one refused. The refusal is checked twice: the button cannot be pressed, and calling the method
// directly eliminates no answer.
TEST_F(QuizScreenTest, OwnedPowerUpsApplyOnceAndUnownedOnesNot) {
  MoneyManager::coins = 100;
  ASSERT_EQ(PowerUpOwnership::Buy(h.store(), "Double Score", 30),
            PowerUpOwnership::BuyResult::Bought);
  QuizzData::Regular().Store(ElevenQuestions(), QuizzData::LanguageSource("EN"));
  QuizzManager* quiz = Open();
  EXPECT_FALSE(h.Find("Canvas/Fifty")->GetComponent<ui::Button>()->interactable);
  quiz->FiftyFifty();  // not owned: nothing
  int disabled = 0;
  for (const AnswerSlot& b : quiz->flow()->Buttons()) disabled += b.myState == States::Disabled;
  EXPECT_EQ(disabled, 0);
  quiz->DoubleScore();
  EXPECT_EQ(quiz->scoreMultiplier(), 2);
  // 39 whole seconds, doubled, make 78.
  h.Advance(10.5);  // 39.5 s left
  Press(quiz, true);
  EXPECT_EQ(quiz->myScore(), 78);
  h.Advance(2.1);
  // The doubling lasts for one question. The purchase is spent with it, so asking again leaves the
  // multiplier at 1.
  EXPECT_EQ(quiz->scoreMultiplier(), 1);
  quiz->DoubleScore();  // used up
  EXPECT_EQ(quiz->scoreMultiplier(), 1);
}

// Two sets that must be refused: ten questions, one fewer than needed, and a full eleven stored
// for FR while the player's language is EN. A quiz that could not open reports itself as over.
TEST_F(QuizScreenTest, AShortOrForeignSetDoesNotOpenTheQuiz) {
  std::vector<Data> shortSet = ElevenQuestions();
  shortSet.pop_back();
  QuizzData::Regular().Store(shortSet, QuizzData::LanguageSource("EN"));
  QuizzManager* quiz = Open();
  EXPECT_TRUE(quiz->flow()->Over());
  QuizzData::Regular().Store(ElevenQuestions(), QuizzData::LanguageSource("FR"));
  QuizzManager* other = Open();
  EXPECT_TRUE(other->flow()->Over());
}

// The server address and its answer are set up before the screen opens, because opening starts the
// fetch. The path names the language and the number of questions wanted.
TEST_F(QuizScreenTest, AQuizOpenedBeforeItsSetArrivedFetchesItAndThenOpens) {
  ScriptedServer server;
  Constants::ip = server.BaseUrl();
  std::string answer = R"({"data": [)";
  // The ids start with n, unlike the q ids of the set already held, so finding n0 as the current
  // question proves that the fetched set is in use. The comma goes before each entry but the
  // first.
  for (int i = 0; i < 11; ++i) {
    answer += std::string(i ? "," : "") + R"({"id": "n)" + std::to_string(i) +
              R"(", "question": "Q", "answers": ["a", "b", "c", "d"], "rightAnswer": "a"})";
  }
  server.On("GET", "/app/quiz/EN/11", {.body = answer + "]}"});
  // The holder still has another language's set.
  QuizzData::Regular().Store(ElevenQuestions(), QuizzData::LanguageSource("FR"));
  QuizzManager* quiz = Open();
  // The answer arrives some time after the screen has started, so the test waits for the flow to
  // open instead of counting frames.
  ASSERT_TRUE(h.WaitFor([&] { return !quiz->flow()->Over(); }));
  EXPECT_EQ(quiz->flow()->Current().id, "n0");
  EXPECT_EQ(server.RequestsTo("/app/quiz/EN/11").size(), 1u);
}

}  // namespace kivo::test
