/*
 * Checks that an answer button is laid out completely and passes its press to the quiz controller,
 * handing over the button itself.
 */
#include "games/quiz/answer_proprety.h"

#include "engine/runtime/registry.h"
#include "games/quiz/quizz_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(Answer_Proprety)

std::string Answer_Proprety::DidLoadLayout() {
  if (myState == States::Disabled)
    return "an answer button is laid out in a direction, not Disabled";
  if (!answerBg || !answerText) return "an answer button needs its answerBg and answerText";
  return {};
}

void Answer_Proprety::CheckAnswer() {
  // Without a controller wired in, a press does nothing.
  if (myQuizzManager) myQuizzManager->CheckAnswer(this);
}

}  // namespace kivo
