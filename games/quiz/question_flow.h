#pragma once
// The rules of one quiz, apart from its screen: which question is shown, which answer sits on
// which button, and the one verdict each question gets. The quiz screen's controller drives it
// and draws what it says; tests drive it directly.
//
// Each question is judged once: the first of a right press, a wrong press, or the time-out
// decides it, and every later press, time-out or delayed power-up effect on it is ignored
// until the next question is shown. A forgiven wrong answer (second chance) keeps the question
// open, but no press counts until the forgiven button has been taken out (EndSecondChanceWait).
//
//   QuestionFlow flow({States::Up, States::Down, States::Left, States::Right}, stream);
//   if (!flow.Begin(QuizzData::Regular().my_Data)) { ... say so and fetch again }
//   Verdict v = flow.Press(2, secondChance);    // Right, Wrong, Forgiven or Ignored
//   if (flow.Advance()) { ... next question shown } else { ... quiz over }
#include <string>
#include <vector>

#include "engine/runtime/enum_names.h"
#include "engine/runtime/random.h"
#include "games/quiz/question_source.h"

namespace kivo {

// Where a button sits and which way it flies out; Disabled once eliminated.
enum class States { Up = 0, Down = 1, Right = 2, Left = 3, Disabled = 4 };
KIVO_ENUM_NAMES(States, Up, Down, Right, Left, Disabled)

// What the flow knows of one answer button (`Answer_Proprety` on screen).
struct AnswerSlot {
  std::string text;
  bool isRightQuestion = false;
  bool isAssigned = false;
  // Shown; a button without an answer, or one eliminated, is hidden.
  bool visible = true;
  States oldState = States::Up;
  States myState = States::Up;
};

enum class Verdict { Ignored, Right, Wrong, Forgiven, TimeOut };

class QuestionFlow {
 public:
  static constexpr int kNbOfQuestPerLevel = QuizzData::kNbOfQuestPerLevel;
  // Questions played per quiz: all but the spare.
  static constexpr int kQuestionsPerQuiz = kNbOfQuestPerLevel - 1;

  QuestionFlow(std::vector<States> buttonLayout, RandomStream& random);

  // Takes a set and shows its first question. False, with a log line, when the set is shorter
  // than ten questions and the spare: the caller says so and fetches again.
  bool Begin(const std::vector<Data>& set);

  // A press on button I. SECONDCHANCE is the run's second-chance flag: a forgiven answer
  // clears it.
  Verdict Press(int i, bool& secondChance);
  // The countdown reached zero.
  Verdict TimeOut();
  // The forgiven button has flown out: presses count again.
  void EndSecondChanceWait();
  // After the pause: shows the next question (true), or ends the quiz (false).
  bool Advance();

  // Fifty/Fifty: takes out up to half the buttons, never the right answer; the buttons taken
  // out, in layout order. Nothing on a judged question.
  std::vector<int> FiftyFifty();
  // Change Question's delayed swap: the spare replaces the current question. False (nothing
  // changes) once the question is judged.
  bool ChangeQuestion();

  const std::vector<AnswerSlot>& Buttons() const { return buttons_; }
  // The first button showing the right answer, or -1.
  int CorrectButton() const;
  // The question shown (the spare after Change Question).
  const Data& Current() const { return shown_; }
  const std::string& RightAnswer() const { return rightAnswer_; }
  int QuizzNumber() const { return quizzNumber_; }
  bool Judged() const { return judged_; }
  bool InSecondChanceWait() const { return secondChanceWait_; }
  bool Over() const { return over_; }
  // Presses the flow would accept now on button I.
  bool Pressable(int i) const;

  // Places ANSWERS on the buttons in a random order. A question whose answers do not match the
  // buttons one for one, or hold no right answer, still plays: the right answer goes on a
  // random button first, the others fill what is left, unused buttons are hidden, and the data
  // error is logged.
  void SetAnswers(const std::vector<std::string>& answers, const std::string& rightAnswer);

 private:
  void Initialize();
  void Show(const Data& question);

  std::vector<AnswerSlot> buttons_;
  RandomStream& random_;
  std::vector<Data> myData_;
  Data backUpData_;
  Data shown_;
  std::string rightAnswer_;
  int quizzNumber_ = 0;
  bool judged_ = false;
  bool secondChanceWait_ = false;
  bool over_ = true;
};

}  // namespace kivo
