/*
 * Runs a wheel spin from the tap to the claimed prize. Awake fills the wheel from the timer's
 * prize table and wires the buttons; StartSpin sets awaiting_, OnSpinEnd reports the result
 * through the timer, and Answered either shows an error or enters the pop-up state, which
 * ClosePopUp ends. The flags awaiting_ and popUpOpen_, with the wheel's own spinning state, decide
 * whether a spin may start. CheckCost turns them into what the controls show, so it runs again
 * when a spin cannot start, is answered or has its prize closed.
 */
#include "rooms/demo.h"

#include "core/main_ui_manager.h"
#include "engine/anim/tween_shortcuts.h"
#include "engine/audio/audio_source.h"
#include "engine/image/sprite_cache.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/text/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/picker_wheel.h"
#include "rooms/mini_game_timer.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(Demo)

std::vector<ui::WheelPiece> Demo::PiecesFor(const MiniGamePrizes& table,
                                            const std::string& nothing) {
  // Pieces keep the table's order, one for each prize, because Answered uses the index of the
  // drawn piece to look the prize up in the table again.
  std::vector<ui::WheelPiece> pieces;
  for (const MiniGamePrize& p : table.prizes) {
    ui::WheelPiece piece;
    piece.Icon = SpriteRef::Load(PrizePicture(p.currency));
    piece.Label = p.currency == ParticipationMethod::none ? nothing : std::to_string(p.amount);
    piece.myRewardType = RewardTypeOf(p.currency);
    piece.Amount = p.amount;
    piece.Chance = static_cast<float>(p.weight);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::string Demo::DidLoadLayout() {
  if (!pickerWheel) return "pickerWheel is required";
  if (!myMiniGameTimer) return "myMiniGameTimer is required";
  if (!confirmationPopUp) return "confirmationPopUp is required";
  return {};
}

void Demo::Awake() {
  if (const MiniGamePrizes* table = myMiniGameTimer->prizes()) {
    spinCost = table->refillCost;
    std::string nothing = text::Localization::Shared().Get(nothingLabel);
    pickerWheel->SetPieces(PiecesFor(*table, nothing));
  }
  if (costText) costText->SetText(std::to_string(spinCost));
  pickerWheel->onSpinStartEvent.AddListener([] { log::Info("Spin started.."); });
  endListener_ = pickerWheel->onSpinEndEvent.AddListener(
      [this](const ui::WheelPiece& piece) { OnSpinEnd(piece); });
  for (auto& b : myConfirmButtons) {
    if (b) b->onClick.AddListener([this] { ClosePopUp(); });
  }
  for (auto* b : {&uiSpinButton, &uiSpinButton2}) {
    if (*b) (*b)->onClick.AddListener([this] { StartSpin(); });
  }
  if (audioSource) {
    audioSource->playOnAwake = false;
    audioSource->loop = false;
  }
  confirmationPopUp->SetActive(false);
}

void Demo::Start() {
  CheckCost();
}

void Demo::OnDisable() {
  // Leaving with the pop-up open claims its prize as closing it would.
  if (popUpOpen_) ClosePopUp();
}

void Demo::SetSpinControls(bool on) {
  if (uiSpinButton) uiSpinButton->SetInteractable(on);
  if (uiSpinButton2) uiSpinButton2->SetInteractable(on);
}

void Demo::CheckCost() {
  int attempts = myMiniGameTimer ? myMiniGameTimer->nbOfAttempts : 0;
  // With 2 attempts left and the pop-up open, the spin controls are off and the refill control is
  // hidden; with 0 attempts the spin controls are off and the refill control shows, even while a
  // spin still awaits its answer.
  bool busy = awaiting_ || popUpOpen_ || (pickerWheel && pickerWheel->IsSpinning());
  SetSpinControls(attempts > 0 && !busy);
  // The refill control and its price show whenever no attempt is left.
  Show(resetButton, attempts <= 0);
  Show(costImage, attempts <= 0);
  if (costText) {
    costText->SetText(std::to_string(spinCost));
    costText->object().SetActive(attempts <= 0);
  }
  if (attempts <= 0) log::Info("disabled wheel");
}

void Demo::ResetWheel() {
  CheckCost();
}

void Demo::StartSpin() {
  if (myMiniGameTimer->IsGuest()) {
    if (MainUiManager::instance) MainUiManager::instance->ShowGuestPanel();
    return;
  }
  if (awaiting_ || popUpOpen_ || pickerWheel->IsSpinning() || myMiniGameTimer->nbOfAttempts <= 0)
    return;
  SetSpinControls(false);
  // Stays set after the wheel stops, until Answered clears it, so the controls remain off while
  // the report is on its way.
  awaiting_ = true;
  pickerWheel->Spin();
  if (!pickerWheel->IsSpinning()) {
    // The pieces could not spin (logged by the wheel).
    awaiting_ = false;
    CheckCost();
  }
}

void Demo::OnSpinEnd(const ui::WheelPiece& piece) {
  int index = pickerWheel->chosenIndex();
  // The index is read now and captured by value because the answer may come later; the Ref lets
  // the callback do nothing if this component is gone by then.
  myMiniGameTimer->Attempted(piece.Amount, [self = Ref<Demo>(this), index](bool taken) {
    if (self) self->Answered(taken, index);
  });
}

void Demo::Answered(bool taken, int index) {
  awaiting_ = false;
  const MiniGamePrizes* table = myMiniGameTimer->prizes();
  // The table is fetched anew here, so the index is checked against its present size: with 8
  // prizes, 0 to 7 pass, while 8 or -1 ends as a failed spin.
  if (!taken || !table || index < 0 || index >= static_cast<int>(table->prizes.size())) {
    if (MainUiManager::instance)
      MainUiManager::instance->SetErrorMessage(text::Localization::Shared().Get(spinFailedMessage));
    CheckCost();
    return;
  }
  const MiniGamePrize& prize = table->prizes[index];
  popUpOpen_ = true;
  pendingTickets_ = prize.currency == ParticipationMethod::KivoTickets ? prize.amount : 0;
  if (audioSource && !audioSource->isPlaying()) audioSource->PlayOneShot(winSfx);
  if (prizeImgConfirmation)
    prizeImgConfirmation->sprite = SpriteRef::Load(PrizePicture(prize.currency));
  if (prizeAmount) prizeAmount->SetText(std::to_string(prize.amount));
  Show(coinsText, prize.currency == ParticipationMethod::KivoCoins);
  Show(ticketsText, prize.currency == ParticipationMethod::KivoTickets);
  Show(nothingText, prize.currency == ParticipationMethod::none);
  if (prizeAmount) prizeAmount->object().SetActive(prize.currency != ParticipationMethod::none);
  CheckCost();
  popUpTask_ = StartTask(ShowPopUp());
}

Task<> Demo::ShowPopUp() {
  co_await WaitSeconds{kPopUpDelay};
  // The pop-up can be closed during the delay, for instance by OnDisable; showing it then would
  // leave it open with no prize pending.
  if (!popUpOpen_) co_return;
  Object* popUp = confirmationPopUp.Get();
  if (!popUp) co_return;
  popUp->SetActive(true);
  Vec2 size = popUp->localScale();
  anim::Scale(popUp, size * 1.1f, kPopUpPulse).OnComplete([popUp = confirmationPopUp] {
    if (popUp) anim::Scale(popUp.Get(), 1.0f, kPopUpPulse);
  });
}

void Demo::ClosePopUp() {
  // The confirm buttons, the registered operation and OnDisable can all end here; testing and
  // clearing the flag first means the tickets are requested once for one prize.
  if (!popUpOpen_) return;
  popUpOpen_ = false;
  if (confirmationPopUp) {
    confirmationPopUp->SetActive(false);
    confirmationPopUp->SetLocalScale({1, 1});
  }
  if (pendingTickets_ > 0) {
    MoneyManager::AddTickets(pendingTickets_);
    log::Info("Tickets: " + std::to_string(MoneyManager::tickets));
  }
  pendingTickets_ = 0;
  CheckCost();
}

}  // namespace kivo
