/*
 * Runs one scratch card from its first stroke to its prize. Each frame Update decides whether the
 * cover takes touches; the first stroke reports the prize through the timer. Reveal needs two
 * events that may come in either order, the cleared threshold and the backend's answer, and
 * whichever comes second calls it. The static isCurrentlyScratching is shared by all cards and is
 * held from the first stroke until the reveal or a refused report.
 */
#include "rooms/scratch_card.h"

#include <cstdio>

#include "core/main_ui_manager.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/text/localization.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scratch_cover.h"
#include "rooms/mini_game_timer.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ScratchCard)

std::string ScratchCard::DidLoadLayout() {
  if (!scratchableImage) return "scratchableImage (the card's ScratchCover) is required";
  if (scratchAreaSize < 1) return "scratchAreaSize must be 1 or more";
  return {};
}

void ScratchCard::Awake() {
  if (audioSource) {
    audioSource->playOnAwake = false;
    audioSource->loop = false;
    audioSource->clip = scratchSfx;
  }
  // Half the brush's width in whole pixels: 10 gives 5, and 11 gives 5 too.
  scratchableImage->brushHalfSize = scratchAreaSize / 2;
  scratchableImage->interactable = false;
  scratchableImage->onStrokeStart.AddListener([this] { StartScratching(); });
  scratchableImage->onThresholdReached.AddListener([this](float) { ThresholdReached(); });
}

void ScratchCard::SetUp(SpriteRef cover, ParticipationMethod type, int prizeAmount,
                        MiniGameTimer* timer) {
  myType = type;
  amount = prizeAmount;
  myMiniGameTimer.Reset(timer);
  scratchableImage->SetPicture(std::move(cover));
  if (underScratchableImageHolder)
    underScratchableImageHolder->sprite = SpriteRef::Load(PrizePicture(type));
  if (myText) myText->SetText(type == ParticipationMethod::none ? "" : std::to_string(amount));
}

bool ScratchCard::CanScratch() const {
  if (revealed) return false;
  // A started card passes even though it holds the shared flag itself and its attempt may have
  // been the last; the conditions below apply to starting only.
  if (attempted) return true;
  return !isCurrentlyScratching && myMiniGameTimer && myMiniGameTimer->nbOfAttempts > 0 &&
         !myMiniGameTimer->IsGuest();
}

void ScratchCard::Update() {
  scratchableImage->interactable = CanScratch();
  long long cleared = scratchableImage->clearedPixels();
  // Progress is noticed by a change in the cleared pixel count, so a finger resting on a cleared
  // spot starts no sound.
  if (cleared != lastCleared_) {
    lastCleared_ = cleared;
    char progress[32];
    std::snprintf(progress, sizeof progress, "%.2f", scratchableImage->Progress());
    log::Info(std::string("Scratch progress: ") + progress + "%");
    if (!revealed && audioSource && !audioSource->isPlaying()) audioSource->Play();
  }
}

void ScratchCard::StartScratching() {
  if (attempted || isCurrentlyScratching || !myMiniGameTimer) return;
  // The state is set before the report goes out, so an answer that arrives during the call is not
  // overwritten afterwards.
  isCurrentlyScratching = true;
  attempted = true;
  answered_ = false;
  thresholdReached_ = false;
  // The report's task belongs to the timer: the card may be gone when the answer comes.
  myMiniGameTimer->Attempted(amount, [self = Ref<ScratchCard>(this)](bool taken) {
    if (self) self->Answered(taken);
  });
}

void ScratchCard::ThresholdReached() {
  thresholdReached_ = true;
  // The prize shows once the backend has taken the report.
  if (answered_) Reveal();
}

void ScratchCard::Answered(bool taken) {
  if (!taken) {
    // Not counted: the card goes back to its untouched state and may be tried again.
    attempted = false;
    thresholdReached_ = false;
    // Frees the other cards; with attempted cleared as well, this one must pass the attempt and
    // guest checks of CanScratch again.
    isCurrentlyScratching = false;
    scratchableImage->EndStroke();
    scratchableImage->ResetCover();
    // Matches the restored cover, so Update does not take the reset for new progress.
    lastCleared_ = 0;
    if (MainUiManager::instance)
      MainUiManager::instance->SetErrorMessage(
          text::Localization::Shared().Get("Rewards", "scratchFailed"));
    return;
  }
  answered_ = true;
  if (thresholdReached_) Reveal();
}

void ScratchCard::Reveal() {
  if (revealed) return;
  // Every kind of card ends here, a card without a prize too, so the next card can start.
  revealed = true;
  log::Info("revealed " + std::string(revealed ? "true" : "false"));
  scratchableImage->object().SetActive(false);
  if (audioSource && !audioSource->isPlaying()) audioSource->PlayOneShot(revealedSfx);
  if (underScratchableImageHolder) {
    Object* holder = &underScratchableImageHolder->object();
    Ref<Object> ref(holder);
    // From scale 1 the prize grows to 1.1 over kPulse and shrinks back to 1 over another. The
    // holder is kept as a Ref because it may be destroyed before the first half ends.
    anim::Scale(holder, holder->localScale() * 1.1f, kPulse).OnComplete([ref] {
      if (ref) anim::Scale(ref.Get(), 1.0f, kPulse);
    });
  }
  isCurrentlyScratching = false;
}

}  // namespace kivo
