#pragma once
// One scratch card: a prize picture and its amount under a scratchable cover. The first stroke
// on a card takes an attempt and reports the card's prize; the card is revealed (the cover
// gone, a pulse and a sound) once half of the cover is cleared and the backend has taken the
// report. Without that answer the cover comes back whole and the attempt is not used. One card
// at a time: no other card starts while one is under way; a started card stays scratchable
// after the attempts have run out, until it is revealed.
//
// Layout (the card template): {"type": "ScratchCard", "scratchableImage": "@./Cover#ScratchCover",
//   "underScratchableImageHolder": "@./Prize#Image", "myText": "@./Amount#Label",
//   "audioSource": "@.#AudioSource", "scratchSfx": "audio/click.wav", "revealedSfx":
//   "audio/coin.wav"}
#include <string>

#include "core/participation_method.h"
#include "engine/audio/audio_clip.h"
#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"

namespace kivo {

class AudioSource;
class MiniGameTimer;
namespace ui {
class Image;
class Label;
class ScratchCover;
}  // namespace ui

class ScratchCard : public Component {
  KIVO_COMPONENT(ScratchCard)
 public:
  static constexpr float kPulse = 0.25f;
  // One card at a time across all cards.
  static inline bool isCurrentlyScratching = false;

  Ref<AudioSource> audioSource;
  AudioClipRef scratchSfx;
  AudioClipRef revealedSfx;
  Ref<ui::Image> underScratchableImageHolder;
  Ref<ui::Label> myText;
  int scratchAreaSize = 10;  // pixels: the brush's width
  Ref<ui::ScratchCover> scratchableImage;
  ParticipationMethod myType = ParticipationMethod::none;
  Ref<MiniGameTimer> myMiniGameTimer;
  int amount = 0;
  bool attempted = false;
  bool revealed = false;

  template <class V>
  void Fields(V& v) {
    v.Field("audioSource", audioSource);
    v.Field("scratchSfx", scratchSfx);
    v.Field("revealedSfx", revealedSfx);
    v.Field("underScratchableImageHolder", underScratchableImageHolder);
    v.Field("myText", myText);
    v.Field("scratchAreaSize", scratchAreaSize);
    v.Field("scratchableImage", scratchableImage);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Update() override;

  // What the card holds and hides: its cover picture, its prize and the game's attempts.
  void SetUp(SpriteRef cover, ParticipationMethod type, int prizeAmount, MiniGameTimer* timer);
  // Whether a touch may scratch this card now.
  bool CanScratch() const;

 private:
  void StartScratching();
  void ThresholdReached();
  void Answered(bool taken);
  void Reveal();
  bool answered_ = false;
  bool thresholdReached_ = false;
  long long lastCleared_ = 0;
};

}  // namespace kivo
