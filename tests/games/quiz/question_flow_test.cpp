/*
 * Tests the course of a quiz without a screen: QuestionFlow deals shuffled answers onto buttons,
 * judges presses and time-outs, and applies the power-ups, while the question source parses and
 * holds the sets it plays. Begin takes a set of eleven, ten to play and one spare. Each question
 * then gets one final verdict, after which Advance moves on. The random stream has a fixed seed,
 * so every run of the tests sees the same shuffles.
 */
#include "games/quiz/question_flow.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/runtime/random.h"
#include "games/quiz/question_source.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

// Makes question n with the id qn and the right answer Rn, so a test can tell from the id or the
// text which question is showing. Empty arguments mean these defaults.
Data Question(int n, std::vector<std::string> answers = {}, std::string right = "") {
  Data d;
  d.id = "q" + std::to_string(n);
  d.question = "Question " + std::to_string(n);
  d.questionTheme = "Theme";
  d.answers = answers.empty() ? std::vector<std::string>{"R" + std::to_string(n), "W1", "W2", "W3"}
                              : answers;
  d.rightAnswer = right.empty() ? "R" + std::to_string(n) : right;
  return d;
}

std::vector<Data> Set(int size) {
  std::vector<Data> set;
  for (int i = 0; i < size; ++i) set.push_back(Question(i));
  return set;
}

const std::vector<States> kFour = {States::Up, States::Down, States::Left, States::Right};

// The random stream is declared before the flow because members are built in that order and the
// flow is constructed with it.
class QuestionFlowTest : public ::testing::Test {
 protected:
  RandomStream random{7};
  QuestionFlow flow{kFour, random};
  // Press takes this flag by reference and clears it when it forgives a wrong answer.
  bool secondChance = false;

  // Finds the first wrong button still in play, passing over skip, or gives -1 if there is none.
  // Disabled buttons are left out because a press on them is ignored and would test nothing.
  int Wrong(int skip = -1) {
    for (int i = 0; i < 4; ++i) {
      if (!flow.Buttons()[i].isRightQuestion && i != skip &&
          flow.Buttons()[i].myState != States::Disabled)
        return i;
    }
    return -1;
  }
};

}  // namespace

TEST_F(QuestionFlowTest, ASetOfElevenPlaysTenAndKeepsTheLastAsTheSpare) {
  ASSERT_TRUE(flow.Begin(Set(11)));
  for (int q = 0; q < 10; ++q) {
    EXPECT_EQ(flow.Current().id, "q" + std::to_string(q));
    EXPECT_EQ(flow.Press(flow.CorrectButton(), secondChance), Verdict::Right);
    // Advance tells whether another question follows: true after the first nine and false after
    // the tenth, although the set holds an eleventh.
    EXPECT_EQ(flow.Advance(), q < 9);
  }
  EXPECT_TRUE(flow.Over());

  QuestionFlow other{kFour, random};
  ASSERT_TRUE(other.Begin(Set(11)));
  ASSERT_TRUE(other.ChangeQuestion());
  // Changing the first question brings in the last of the set, q10, and not the next in line.
  EXPECT_EQ(other.Current().id, "q10");
  EXPECT_EQ(other.RightAnswer(), "R10");
}

// Ten questions are still too few, because the spare is needed as well. A refused set leaves the
// flow over, and a press then counts for nothing.
TEST_F(QuestionFlowTest, AShortSetDoesNotOpenAQuiz) {
  for (int size : {0, 1, 10}) {
    EXPECT_FALSE(flow.Begin(Set(size))) << size;
    EXPECT_TRUE(flow.Over());
    bool sc = false;
    EXPECT_EQ(flow.Press(0, sc), Verdict::Ignored);
  }
}

TEST_F(QuestionFlowTest, AnswersAreShuffledAndTheRightMarkFollowsTheText) {
  ASSERT_TRUE(flow.Begin(Set(11)));
  std::set<int> rightPositions;
  for (int showing = 0; showing < 40; ++showing) {
    flow.SetAnswers({"R0", "W1", "W2", "W3"}, "R0");
    // A multiset also catches an answer that was dealt twice or lost in the shuffle.
    std::multiset<std::string> texts;
    for (const AnswerSlot& b : flow.Buttons()) {
      texts.insert(b.text);
      EXPECT_TRUE(b.isAssigned && b.visible);
      EXPECT_EQ(b.isRightQuestion, b.text == "R0");
    }
    EXPECT_EQ(texts, (std::multiset<std::string>{"R0", "W1", "W2", "W3"}));
    rightPositions.insert(flow.CorrectButton());
  }
  EXPECT_EQ(rightPositions.size(), 4u);  // every position is reached
}

// Deals question data with missing, surplus, absent or repeated answers. In each case a button
// must carry the right text, or the player could not answer at all.
TEST_F(QuestionFlowTest, MalformedQuestionsStillPlayWithTheRightAnswerOnAButton) {
  struct Case {
    std::vector<std::string> answers;
    std::string right;
    int visible;
    int rightButtons;
  } cases[] = {
      {{"A", "B", "C", "D"}, "A", 4, 1},
      {{"A", "B"}, "A", 2, 1},                      // fewer answers: unused buttons hidden
      {{"A", "B", "C", "D", "E", "F"}, "E", 4, 1},  // more: the right one is always kept
      {{"A", "B", "C", "D"}, "Z", 4, 1},            // none equal: the right answer is placed
      {{"A", "A", "B", "C"}, "A", 4, 2},            // twice: both marked, the first shown correct
      {{}, "A", 1, 1},
  };
  for (const Case& c : cases) {
    // The answers are shuffled on each deal, so every case is repeated to meet different orders.
    // With six answers for four buttons, a single deal could keep the right one by luck.
    for (int run = 0; run < 10; ++run) {
      flow.SetAnswers(c.answers, c.right);
      int visible = 0, right = 0;
      for (const AnswerSlot& b : flow.Buttons()) {
        visible += b.visible;
        right += b.isRightQuestion;
        if (!b.visible) {
          EXPECT_FALSE(b.isAssigned);
        }
      }
      EXPECT_EQ(visible, c.visible) << c.right << " " << c.answers.size();
      EXPECT_EQ(right, c.rightButtons) << c.right << " " << c.answers.size();
      // A negative index would read outside the buttons on the next line, so the test stops here
      // if no right button is found.
      ASSERT_GE(flow.CorrectButton(), 0);
      EXPECT_EQ(flow.Buttons()[flow.CorrectButton()].text, c.right);
    }
  }
}

// A press and a time-out can fall in the same frame, or the second can come during the pause after
// a verdict. The first one counts and the second gets Ignored, so no question is scored twice or
// skipped.
TEST_F(QuestionFlowTest, EachQuestionIsJudgedOnce) {
  // What follows the first verdict on one question, in one frame or during the pause.
  enum Step { RightPress, WrongPress, TimeOut, Fifty, Change };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Verdict> expected;
  } cases[] = {
      {"time-out after a right press", {RightPress, TimeOut}, {Verdict::Right, Verdict::Ignored}},
      {"press after a time-out", {TimeOut, RightPress}, {Verdict::TimeOut, Verdict::Ignored}},
      {"two presses", {WrongPress, RightPress}, {Verdict::Wrong, Verdict::Ignored}},
      {"two right presses", {RightPress, RightPress}, {Verdict::Right, Verdict::Ignored}},
      {"wrong then time-out", {WrongPress, TimeOut}, {Verdict::Wrong, Verdict::Ignored}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(flow.Begin(Set(11)));
    for (size_t k = 0; k < c.steps.size(); ++k) {
      Verdict v = Verdict::Ignored;
      switch (c.steps[k]) {
        case RightPress:
          v = flow.Press(flow.CorrectButton(), secondChance);
          break;
        case WrongPress:
          v = flow.Press(Wrong(), secondChance);
          break;
        case TimeOut:
          v = flow.TimeOut();
          break;
        default:
          break;
      }
      EXPECT_EQ(v, c.expected[k]) << c.name << " step " << k;
    }
    // The delayed power-up effects find the question judged.
    EXPECT_FALSE(flow.ChangeQuestion()) << c.name;
    // An empty list means that no button was taken out, so a power-up arriving late cannot change
    // a question already judged.
    EXPECT_TRUE(flow.FiftyFifty().empty()) << c.name;
    // One verdict, one step on: the next question is 1, none skipped.
    EXPECT_TRUE(flow.Advance());
    EXPECT_EQ(flow.QuizzNumber(), 1) << c.name;
    EXPECT_FALSE(flow.Judged());
  }
}

TEST_F(QuestionFlowTest, SecondChanceForgivesOneWrongAnswerAndBlocksPressesWhileItFliesOut) {
  ASSERT_TRUE(flow.Begin(Set(11)));
  secondChance = true;
  const int wrong = Wrong();
  // Forgiving uses up the second chance but does not judge the question, so it stays open for
  // another answer.
  EXPECT_EQ(flow.Press(wrong, secondChance), Verdict::Forgiven);
  EXPECT_FALSE(secondChance);
  EXPECT_FALSE(flow.Judged());
  // During the wait no press counts, the right one included.
  EXPECT_EQ(flow.Press(flow.CorrectButton(), secondChance), Verdict::Ignored);
  // Passing the forgiven button as skip picks a different wrong one, which shows that the wait
  // blocks all presses and not just those on the button flying out.
  EXPECT_EQ(flow.Press(Wrong(wrong), secondChance), Verdict::Ignored);
  flow.EndSecondChanceWait();
  // After the wait the forgiven button stays disabled and hidden, and only the remaining ones can
  // be pressed.
  EXPECT_EQ(flow.Buttons()[wrong].myState, States::Disabled);
  EXPECT_FALSE(flow.Buttons()[wrong].visible);
  EXPECT_EQ(flow.Press(wrong, secondChance), Verdict::Ignored);
  // The second wrong answer is not forgiven.
  EXPECT_EQ(flow.Press(Wrong(wrong), secondChance), Verdict::Wrong);
}

// Half is rounded down: two of four buttons go, but one of three, which leaves the right answer
// and one wrong.
TEST_F(QuestionFlowTest, FiftyFiftyTakesOutHalfTheButtonsNeverTheRightOne) {
  for (auto layout : {kFour, std::vector<States>{States::Up, States::Down, States::Left}}) {
    RandomStream r{3};
    QuestionFlow f{layout, r};
    std::vector<Data> set = Set(11);
    if (layout.size() == 3) {
      // Takes W3 off each question so that three answers match the three buttons.
      for (Data& d : set) d.answers.pop_back();
    }
    ASSERT_TRUE(f.Begin(set));
    std::vector<int> out = f.FiftyFifty();
    ASSERT_EQ(out.size(), layout.size() / 2);
    for (int i : out) {
      EXPECT_FALSE(f.Buttons()[i].isRightQuestion);
      EXPECT_EQ(f.Buttons()[i].myState, States::Disabled);
    }
    // The first wrong ones in layout order go.
    for (int i = 0; i < out.front(); ++i) EXPECT_TRUE(f.Buttons()[i].isRightQuestion);
    // A button taken out cannot be pressed while it flies out.
    bool sc = false;
    EXPECT_EQ(f.Press(out[0], sc), Verdict::Ignored);
  }
}

// A changed question is dealt onto buttons of which two are already out of play. If its right
// answer landed on one of those, the question could not be won. The position is random, so 30 runs
// are made.
TEST_F(QuestionFlowTest, ChangeQuestionAfterFiftyFiftyKeepsTheRightAnswerPressable) {
  for (int run = 0; run < 30; ++run) {
    ASSERT_TRUE(flow.Begin(Set(11)));
    std::vector<int> out = flow.FiftyFifty();
    ASSERT_TRUE(flow.ChangeQuestion());
    for (int i : out) {
      EXPECT_TRUE(flow.Buttons()[i].visible);                  // shown again...
      EXPECT_EQ(flow.Buttons()[i].myState, States::Disabled);  // ...but out of play
      EXPECT_FALSE(flow.Pressable(i));
    }
    EXPECT_TRUE(flow.Pressable(flow.CorrectButton())) << run;
    EXPECT_EQ(flow.Press(flow.CorrectButton(), secondChance), Verdict::Right);
    // The next question restores every button.
    ASSERT_TRUE(flow.Advance());
    // oldState is the direction a button had before it was disabled. Advance has to put it back,
    // or buttons taken out would stay dead in the next question.
    for (const AnswerSlot& b : flow.Buttons()) EXPECT_EQ(b.myState, b.oldState);
  }
}

TEST(QuestionSourceTest, AHolderPlaysOnlyTheSetItAskedFor) {
  QuizzData holder;
  // Builds eleven questions by hand, with a capital in one key and a null image link, to show that
  // both are accepted; the null reads as an empty link.
  std::string answer = R"({"data": [)";
  for (int i = 0; i < 11; ++i) {
    answer += std::string(i ? "," : "") + R"({"id": "q)" + std::to_string(i) +
              R"(", "Question": "Q?", "answers": ["a","b","c","d"], "rightAnswer": "a",)" +
              R"( "questionsImageURL": null})";
  }
  answer += "]}";
  LogCapture log;
  auto set = ParseQuizzData(answer);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->size(), 11u);
  EXPECT_EQ((*set)[0].question, "Q?");  // keys matched without regard to case
  EXPECT_EQ((*set)[0].ImageUrl(), "");
  // The count is logged, never the right answers.
  EXPECT_TRUE(log.Contains("Questions received: 11"));
  EXPECT_FALSE(log.Contains("rightAnswer"));

  holder.Store(*set, QuizzData::PartnerSource("p1"));
  EXPECT_TRUE(holder.IsPlayable(QuizzData::PartnerSource("p1")));
  EXPECT_FALSE(holder.IsPlayable(QuizzData::PartnerSource("p2")));
  EXPECT_FALSE(holder.IsPlayable(QuizzData::LanguageSource("EN")));
  // Ten questions are left, so the holder is no longer playable even though its source still
  // matches.
  holder.my_Data.pop_back();
  EXPECT_FALSE(holder.IsPlayable(QuizzData::PartnerSource("p1")));
  // A text that does not read leaves nothing to store.
  EXPECT_FALSE(ParseQuizzData("not json"));
  EXPECT_FALSE(ParseQuizzData(R"([1, 2])"));
  EXPECT_FALSE(ParseQuizz(R"({"data": []})"));
  EXPECT_TRUE(log.Contains("Failed to parse games. Invalid JSON format."));
}

TEST(QuestionSourceTest, LanguageAndScriptTests) {
  // A first code that is not empty wins; otherwise the second is used in capitals, so "fr" gives
  // "FR".
  EXPECT_EQ(QuestionsLanguageCode("", "fr"), "FR");
  EXPECT_EQ(QuestionsLanguageCode("AR", "en"), "AR");
  struct Case {
    const char* text;
    bool other;
  } cases[] = {{"What is the capital of France?", false},
               {"Quelle est la capitale de l'Égypte ?", false},
               {"ما هي عاصمة مصر؟", true},
               {"Q: \xD8\xA8", true},  // a single Arabic letter
               {"東京", true},
               {"", false},
               {"\xFF\xFE broken", false}};
  // Accented Latin text counts as ordinary, while the Japanese case must give true as well, so the
  // check reaches further than the two scripts in its name. Empty text and bytes that are not
  // valid UTF-8 give false.
  for (const Case& c : cases) EXPECT_EQ(ContainsArabicOrPersian(c.text), c.other) << c.text;
}

}  // namespace kivo::test
