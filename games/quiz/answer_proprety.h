#pragma once
// One answer button of the quiz screen: its direction as laid out, its background (recoloured
// for feedback) and its label. A press asks the quiz controller to judge it.
//
// Layout: {"type": "Answer_Proprety", "myState": "Left", "answerBg": "@.#Image",
//          "answerText": "@./Text#Label", "myQuizzManager": "@Quiz#QuizzManager"}
//         with the button's onClick bound to {"target": "@.#Answer_Proprety", "op": "CheckAnswer"}
#include "engine/runtime/component.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/quiz/question_flow.h"

namespace kivo {

class QuizzManager;

class Answer_Proprety : public Component {
  KIVO_COMPONENT(Answer_Proprety)
 public:
  States myState = States::Up;
  Ref<ui::Image> answerBg;
  Ref<ui::Label> answerText;
  Ref<QuizzManager> myQuizzManager;
  // This button shows the current right answer (set by the controller with each question).
  bool isRightQuestion = false;

  template <class V>
  void Fields(V& v) {
    v.Field("myState", myState);
    v.Field("answerBg", answerBg);
    v.Field("answerText", answerText);
    v.Field("myQuizzManager", myQuizzManager);
    v.Field("isRightQuestion", isRightQuestion);
    v.Op("CheckAnswer", &Answer_Proprety::CheckAnswer);
  }
  std::string DidLoadLayout() override;
  void CheckAnswer();
};

}  // namespace kivo
