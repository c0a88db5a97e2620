#include "games/quiz/question_flow.h"

#include <algorithm>
#include <utility>

#include "core/text_join.h"
#include "engine/runtime/log.h"

namespace kivo {

QuestionFlow::QuestionFlow(std::vector<States> buttonLayout, RandomStream& random)
    : random_(random) {
  for (States s : buttonLayout) {
    AnswerSlot slot;
    slot.oldState = s;
    slot.myState = s;
    buttons_.push_back(slot);
  }
}

bool QuestionFlow::Begin(const std::vector<Data>& set) {
  if (static_cast<int>(set.size()) < kNbOfQuestPerLevel) {
    log::Error(Join({"A quiz needs ", std::to_string(kNbOfQuestPerLevel),
                     " questions; the set has ", std::to_string(set.size()), "."}));
    over_ = true;
    return false;
  }
  myData_.assign(set.begin(), set.begin() + kQuestionsPerQuiz);
  backUpData_ = set[kNbOfQuestPerLevel - 1];
  quizzNumber_ = 0;
  over_ = false;
  Initialize();
  return true;
}

void QuestionFlow::Initialize() {
  judged_ = false;
  secondChanceWait_ = false;
  for (AnswerSlot& b : buttons_) b.myState = b.oldState;
  Show(myData_[quizzNumber_]);
}

void QuestionFlow::Show(const Data& question) {
  shown_ = question;
  rightAnswer_ = question.rightAnswer;
  SetAnswers(question.answers, question.rightAnswer);
}

void QuestionFlow::SetAnswers(const std::vector<std::string>& answers,
                              const std::string& rightAnswer) {
  const bool wellFormed = answers.size() == buttons_.size() &&
                          std::find(answers.begin(), answers.end(), rightAnswer) != answers.end();
  std::vector<std::string> left = answers;
  std::vector<size_t> order;
  if (wellFormed) {
    for (size_t i = 0; i < buttons_.size(); ++i) order.push_back(i);
  } else {
    log::Error(
        Join({"Question data error: ", std::to_string(answers.size()), " answers for ",
              std::to_string(buttons_.size()), " buttons, right answer ",
              std::find(answers.begin(), answers.end(), rightAnswer) == answers.end() ? "missing"
                                                                                      : "present",
              "; question ", shown_.id}));
    // The right answer first, on a random button; the other answers fill what is left.
    left.erase(std::remove(left.begin(), left.end(), rightAnswer), left.end());
    std::vector<size_t> free;
    for (size_t i = 0; i < buttons_.size(); ++i) free.push_back(i);
    if (!free.empty()) {
      const size_t pick = static_cast<size_t>(random_.Range(0, static_cast<int>(free.size())));
      order.push_back(free[pick]);
      free.erase(free.begin() + static_cast<long>(pick));
      left.insert(left.begin(), rightAnswer);
    }
    order.insert(order.end(), free.begin(), free.end());
  }
  for (AnswerSlot& b : buttons_) {
    b.text.clear();
    b.isAssigned = false;
    b.isRightQuestion = false;
  }
  for (size_t k = 0; k < order.size() && !left.empty(); ++k) {
    AnswerSlot& b = buttons_[order[k]];
    // The product's draw: a random answer among those left, button by button. A repaired
    // question keeps its right answer on the button drawn for it.
    const size_t pick = !wellFormed && k == 0
                            ? 0
                            : static_cast<size_t>(random_.Range(0, static_cast<int>(left.size())));
    b.text = left[pick];
    b.isAssigned = true;
    b.isRightQuestion = b.text == rightAnswer;
    left.erase(left.begin() + static_cast<long>(pick));
  }
  // Every assigned button shows again (eliminated ones were hidden); unused ones stay hidden.
  for (AnswerSlot& b : buttons_) b.visible = b.isAssigned;
}

bool QuestionFlow::Pressable(int i) const {
  if (over_ || judged_ || secondChanceWait_) return false;
  if (i < 0 || i >= static_cast<int>(buttons_.size())) return false;
  const AnswerSlot& b = buttons_[i];
  return b.visible && b.isAssigned && b.myState != States::Disabled;
}

Verdict QuestionFlow::Press(int i, bool& secondChance) {
  if (!Pressable(i)) return Verdict::Ignored;
  if (buttons_[i].isRightQuestion) {
    judged_ = true;
    return Verdict::Right;
  }
  if (secondChance) {
    secondChance = false;
    // Out of play at once, though it flies out only after the wait.
    buttons_[i].myState = States::Disabled;
    secondChanceWait_ = true;
    return Verdict::Forgiven;
  }
  judged_ = true;
  return Verdict::Wrong;
}

Verdict QuestionFlow::TimeOut() {
  if (over_ || judged_) return Verdict::Ignored;
  judged_ = true;
  secondChanceWait_ = false;
  return Verdict::TimeOut;
}

void QuestionFlow::EndSecondChanceWait() {
  if (!secondChanceWait_) return;
  secondChanceWait_ = false;
  for (AnswerSlot& b : buttons_) {
    if (b.myState == States::Disabled) b.visible = false;
  }
}

bool QuestionFlow::Advance() {
  if (over_ || !judged_) return !over_;
  quizzNumber_ += 1;
  if (quizzNumber_ < kQuestionsPerQuiz) {
    Initialize();
    return true;
  }
  over_ = true;
  return false;
}

std::vector<int> QuestionFlow::FiftyFifty() {
  std::vector<int> out;
  if (over_ || judged_) return out;
  const int half = static_cast<int>(buttons_.size()) / 2;
  for (int i = 0; i < static_cast<int>(buttons_.size()) && static_cast<int>(out.size()) < half;
       ++i) {
    AnswerSlot& b = buttons_[i];
    if (b.isRightQuestion || b.myState == States::Disabled || !b.visible) continue;
    b.myState = States::Disabled;
    out.push_back(i);
    log::Info(Join({"Fifty/Fifty eliminated ", std::to_string(out.size())}));
  }
  return out;
}

bool QuestionFlow::ChangeQuestion() {
  if (over_ || judged_) return false;
  // Button states stay as they are: an eliminated button shows again but is out of play until
  // the next question.
  Show(backUpData_);
  // The new order may put the right answer on a button taken out earlier in this question,
  // which nobody could press: it changes places with the first button still in play.
  const int right = CorrectButton();
  if (right >= 0 && buttons_[right].myState == States::Disabled) {
    for (AnswerSlot& b : buttons_) {
      if (b.myState == States::Disabled || !b.isAssigned) continue;
      std::swap(b.text, buttons_[right].text);
      std::swap(b.isRightQuestion, buttons_[right].isRightQuestion);
      break;
    }
  }
  return true;
}

int QuestionFlow::CorrectButton() const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].isRightQuestion) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace kivo
