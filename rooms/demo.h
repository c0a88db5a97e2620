#pragma once
// The prize wheel's screen: two spin controls, the wheel with the pieces of the wheel's data
// file, the prize pop-up and the refill control with its price.
//
// A spin takes one attempt: the drawn piece is reported, and the pop-up shows the prize only
// once the backend has taken the report; without that, no prize, a short message, and the
// attempts read again. Both spin controls stay off from the spin until the pop-up is closed,
// so a ticket prize is never lost to a second spin; closing the pop-up, or leaving the screen
// while it shows, asks the wallet for the ticket prize (the backend takes that request as the
// echo of the prize it paid). With no attempts left the refill control shows with its price.
//
// Layout: {"type": "Demo", "uiSpinButton": "@./Spin#Button", "uiSpinButton2":
// "@./Wheel/Hub#Button",
//          "pickerWheel": "@./Wheel#PickerWheel", "confirmationPopUp": "@./PopUp",
//          "prizeImgConfirmation": "@./PopUp/Card/Prize#Image",
//          "prizeAmount": "@./PopUp/Card/Amount#Label", "myMiniGameTimer": "@.#MiniGameTimer",
//          "resetButton": "@./Refill", "costText": "@./Refill/Cost#Label",
//          "costImage": "@./Refill/Coin", "myConfirmButtons": ["@./PopUp/Card/Ok#Button"],
//          "coinsText": "@./PopUp/Card/Coins", "ticketsText": "@./PopUp/Card/Tickets",
//          "nothingText": "@./PopUp/Card/Nothing", "winSfx": "audio/coin.wav",
//          "audioSource": "@.#AudioSource"}
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "engine/text/localized_string.h"
#include "rooms/mini_game_prizes.h"

namespace kivo {

class AudioSource;
class MiniGameTimer;
namespace ui {
class Button;
class Image;
class Label;
class PickerWheel;
struct WheelPiece;
}  // namespace ui

class Demo : public Component {
  KIVO_COMPONENT(Demo)
 public:
  static constexpr float kPopUpDelay = 0.3f;
  static constexpr float kPopUpPulse = 0.25f;

  Ref<ui::Button> uiSpinButton;
  Ref<ui::Button> uiSpinButton2;
  Ref<Object> resetButton;
  Ref<ui::PickerWheel> pickerWheel;
  Ref<Object> confirmationPopUp;
  Ref<ui::Image> prizeImgConfirmation;
  Ref<ui::Label> prizeAmount;
  Ref<MiniGameTimer> myMiniGameTimer;
  // The refill price in coins: the wheel's data file's, which kivo-server charges.
  int spinCost = 0;
  Ref<ui::Label> costText;
  Ref<Object> costImage;
  std::vector<Ref<ui::Button>> myConfirmButtons;
  Ref<Object> coinsText;
  Ref<Object> ticketsText;
  Ref<Object> nothingText;
  // Shown on the error label when a spin's report found no answer.
  text::LocalizedString spinFailedMessage;
  // Piece labels of the no-prize pieces.
  text::LocalizedString nothingLabel;
  AudioClipRef winSfx;
  Ref<AudioSource> audioSource;

  template <class V>
  void Fields(V& v) {
    v.Field("uiSpinButton", uiSpinButton);
    v.Field("uiSpinButton2", uiSpinButton2);
    v.Field("resetButton", resetButton);
    v.Field("pickerWheel", pickerWheel);
    v.Field("confirmationPopUp", confirmationPopUp);
    v.Field("prizeImgConfirmation", prizeImgConfirmation);
    v.Field("prizeAmount", prizeAmount);
    v.Field("myMiniGameTimer", myMiniGameTimer);
    v.Field("costText", costText);
    v.Field("costImage", costImage);
    v.Field("myConfirmButtons", myConfirmButtons);
    v.Field("coinsText", coinsText);
    v.Field("ticketsText", ticketsText);
    v.Field("nothingText", nothingText);
    v.Field("spinFailedMessage", spinFailedMessage);
    v.Field("nothingLabel", nothingLabel);
    v.Field("winSfx", winSfx);
    v.Field("audioSource", audioSource);
    v.Op("StartSpin", &Demo::StartSpin);
    v.Op("ClosePopUp", &Demo::ClosePopUp);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;
  void OnDisable() override;

  // Spin controls on with attempts left and nothing under way; the refill control otherwise.
  void CheckCost();
  // After a refill.
  void ResetWheel();
  void StartSpin();
  // Hides the pop-up and asks for its ticket prize, if any.
  void ClosePopUp();

  bool popUpOpen() const { return popUpOpen_; }
  // The wheel's pieces for a prize table: icons by currency, amounts as labels.
  static std::vector<ui::WheelPiece> PiecesFor(const MiniGamePrizes& table,
                                               const std::string& nothing);

 private:
  void OnSpinEnd(const ui::WheelPiece& piece);
  void Answered(bool taken, int index);
  void SetSpinControls(bool on);
  Task<> ShowPopUp();
  bool awaiting_ = false;   // from the spin to the report's answer
  bool popUpOpen_ = false;  // from the answer to the pop-up's closing
  int pendingTickets_ = 0;  // the ticket prize the pop-up's closing asks for
  int endListener_ = 0;
  TaskHandle popUpTask_;
};

}  // namespace kivo
