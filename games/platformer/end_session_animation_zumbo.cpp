/*
 * Runs the results screen as two independent activities started by OnEnable: a task that counts
 * the numbers one by one, and a dance that Update passes from character to character. SkipAnimtion
 * links the tap to the task: Skip sets it and finishes the job itself, and the task sees it and
 * stops. The buttons stay locked while counting and are released by whichever of the two ends the
 * count. A second component decides at lobby start whether the results canvas shows at all.
 */
#include "games/platformer/end_session_animation_zumbo.h"

#include "engine/anim/animator.h"
#include "engine/runtime/log.h"
#include "engine/runtime/random.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/button.h"
#include "games/platformer/win_manager_zumbo.h"
#include "games/platformer/zumbo_number_increment.h"
#include "games/platformer/zumbo_sound_manager.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(EndSessionAnimationZumbo)
KIVO_REGISTER_COMPONENT(UiWinManagerZumbo)

namespace {
constexpr const char* kDanceState = "YourAnimationStateName";
// Must equal the length of the list Counters() returns, since Count indexes that list up to this
// number.
constexpr size_t kCounters = 5;
}  // namespace

std::string EndSessionAnimationZumbo::DidLoadLayout() {
  // ChooseNext picks among indexes 0 to 2, so three entries are the minimum.
  if (animators.size() < 3) return "EndSessionAnimationZumbo needs three animators";
  for (auto* c : Counters())
    if (!c) return "EndSessionAnimationZumbo needs its five counters";
  if (!tryAgain || !returnToMenu) return "EndSessionAnimationZumbo needs tryAgain and returnToMenu";
  return {};
}

// The order here is the order in which the numbers count up: meters first, high score last.
std::vector<zumboNumberIncrement*> EndSessionAnimationZumbo::Counters() const {
  return {meterCountTextZumbo.Get(), yoyoCollectedTextZumbo.Get(), gemsCollectedTextZumbo.Get(),
          currentScoreTextZumbo.Get(), highScoreTextZumbo.Get()};
}

void EndSessionAnimationZumbo::SetButtons(bool usable) {
  if (tryAgain) tryAgain->interactable = usable;
  if (returnToMenu) returnToMenu->interactable = usable;
}

void EndSessionAnimationZumbo::OnEnable() {
  if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("level end");
  // Cleared before Count starts, because Count returns at once while it is set; a skip from an
  // earlier showing would otherwise leave the numbers uncounted.
  SkipAnimtion = false;
  StartTask(Count());
  for (size_t i = 1; i < animators.size() && i < 3; ++i)
    if (animators[i]) animators[i]->object().SetActive(false);
  ChooseNext(0);
}

void EndSessionAnimationZumbo::OnDisable() {
  for (auto& a : animators)
    if (a) a->object().SetActive(false);
}

void EndSessionAnimationZumbo::ChooseNext(int from) {
  if (from < 0 || static_cast<size_t>(from) >= animators.size()) {
    log::Error("Invalid index for animators array.");
    return;
  }
  auto& random = GameRandom::Shared().Stream("results");
  int next = 0;
  // From 1 the next is 0 or 2, so character 1 never follows itself; from 0 the draw includes 0
  // again, so the first one may repeat.
  if (from == 0)
    next = random.Range(0, 3);
  else if (from == 1)
    next = random.Range(0, 2) == 0 ? 0 : 2;
  else
    next = random.Range(0, 2);
  if (static_cast<size_t>(next) >= animators.size()) {
    log::Error("Invalid index for animators array.");
    return;
  }
  // The old character goes off before the new one comes on. When both are the same, this order
  // leaves it active and Play is called on it again.
  if (animators[static_cast<size_t>(currentAnimatorIndex)])
    animators[static_cast<size_t>(currentAnimatorIndex)]->object().SetActive(false);
  currentAnimatorIndex = next;
  if (auto* a = animators[static_cast<size_t>(next)].Get()) {
    a->object().SetActive(true);
    a->Play(kDanceState);
  }
}

void EndSessionAnimationZumbo::Update() {
  // A normalized time of 1 is one full pass of the state, which ends this character's turn.
  if (!animators.empty())
    if (auto* a = animators[static_cast<size_t>(currentAnimatorIndex)].Get())
      if (a->GetCurrentState().normalizedTime >= 1) ChooseNext(currentAnimatorIndex);
  if (world().input().PointerPressedThisFrame() && !SkipAnimtion) Skip();
}

// Sets the flag first, then does what the task would have done at its end: final values, slide
// sound off, buttons usable. Count may leave early without reaching its own last lines.
void EndSessionAnimationZumbo::Skip() {
  SkipAnimtion = true;
  for (auto* c : Counters())
    if (c) c->SkipAnimation();
  if (auto* sm = ZumboSoundManager::Get()) sm->StopSlideSFX();
  SetButtons(true);
}

Task<> EndSessionAnimationZumbo::Count() {
  if (SkipAnimtion) co_return;
  SetButtons(false);
  if (auto* sm = ZumboSoundManager::Get()) sm->StopSlideSFX();
  for (size_t i = 0; i < kCounters; ++i) {
    // A skip during the previous counter's wait lands here; going on would call startCount on
    // counters that Skip has already finished.
    if (SkipAnimtion) co_return;
    zumboNumberIncrement* counter = Counters()[i];
    if (!counter) continue;
    counter->startCount();
    // The wait captures plain values only (the compiler may destroy a temporary awaitable
    // twice): the counter is looked up again each time, so a destroyed one reads as done.
    co_await WaitUntil{[this, i] {
      zumboNumberIncrement* c = Counters()[i];
      return !c || c->done() || SkipAnimtion;
    }};
  }
  if (auto* sm = ZumboSoundManager::Get()) sm->StopSlideSFX();
  SetButtons(true);
}

void UiWinManagerZumbo::Start() {
  if (!endSessionCanvas) return;
  if (WinManagerZumbo::showEndSession) {
    // Used up on reading, so a later visit to the lobby without a new run finds it false and keeps
    // the canvas hidden.
    WinManagerZumbo::showEndSession = false;
    endSessionCanvas->SetActive(true);
  } else {
    endSessionCanvas->SetActive(false);
  }
}

}  // namespace kivo::zumbo
