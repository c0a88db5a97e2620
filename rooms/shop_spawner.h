#pragma once
// The shop page: builds its items from the shop's data (conversion packs and coin packs, see
// ShopData), shows the player's nickname, and runs the conversion confirmation.
//
// A conversion shows its positive message only when the backend has answered it, and the
// negative one when the player lacks the tickets, when the backend refuses or does not answer,
// and when another wallet request is under way (the request would be dropped unanswered, so it
// is not sent). The confirm control stays disabled while a conversion waits for its answer.
//
// Layout: {"type": "ShopSpawner", "buttonTemplate": "@prefab:ShopConversionItem",
//   "buttonParent": "@...", "coinButtonTemplate": "@prefab:ShopCoinPackItem",
//   "coinButtonParent": "@...", "payementMethodPanel": "@...", "myWebViewManager": "@...",
//   "confirmButton": "@...#Button", "confirmPopUp": "@...", "confirmPopUpTicketCount":
//   "@...#Label", "confirmPopUpCoinCount": "@...#Label", "username": "@...#Label",
//   "feedbackText": "@...", "negativeFeedbackText": "@...", "packsRefusedText": "@..."}
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"
#include "rooms/shop_data.h"

namespace kivo {

class MainUiManager;
class WebViewManager;

namespace ui {
class Button;
class Label;
}  // namespace ui

class ShopSpawner : public Component {
  KIVO_COMPONENT(ShopSpawner)
 public:
  static constexpr double kFeedbackSeconds = 5;

  PrefabRef buttonTemplate;
  Ref<Object> buttonParent;
  PrefabRef coinButtonTemplate;
  Ref<Object> coinButtonParent;
  Ref<Object> payementMethodPanel;
  Ref<WebViewManager> myWebViewManager;
  ShopData shopData;
  Ref<ui::Button> confirmButton;
  Ref<Object> confirmPopUp;
  Ref<ui::Label> confirmPopUpTicketCount;
  Ref<ui::Label> username;
  Ref<ui::Label> confirmPopUpCoinCount;
  Ref<Object> feedbackText;
  Ref<Object> negativeFeedbackText;
  // Shown for a moment when a pack of the data could not be offered.
  Ref<Object> packsRefusedText;
  Ref<MainUiManager> myUiManager;

  template <class V>
  void Fields(V& v) {
    v.Field("buttonTemplate", buttonTemplate);
    v.Field("buttonParent", buttonParent);
    v.Field("coinButtonTemplate", coinButtonTemplate);
    v.Field("coinButtonParent", coinButtonParent);
    v.Field("payementMethodPanel", payementMethodPanel);
    v.Field("myWebViewManager", myWebViewManager);
    v.Field("confirmButton", confirmButton);
    v.Field("confirmPopUp", confirmPopUp);
    v.Field("confirmPopUpTicketCount", confirmPopUpTicketCount);
    v.Field("username", username);
    v.Field("confirmPopUpCoinCount", confirmPopUpCoinCount);
    v.Field("feedbackText", feedbackText);
    v.Field("negativeFeedbackText", negativeFeedbackText);
    v.Field("packsRefusedText", packsRefusedText);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void SpawnButtons();
  void OpenPopUp(const ShopButtons& buttonData);
  void OnButtonClick(const ShopButtons& buttonData);
  bool converting() const { return converting_; }

 private:
  void ShowFeedback(Ref<Object> message);
  bool converting_ = false;
};

}  // namespace kivo
