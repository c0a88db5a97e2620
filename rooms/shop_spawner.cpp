/*
 * Builds the shop page's items and carries a conversion from the item's click to the wallet's
 * answer. Start finds the managers before SpawnButtons runs, because the coin items receive copies
 * of those references. A click on a conversion item leads to OpenPopUp, which ties the confirm
 * control to that pack; confirming leads to OnButtonClick, which sends the request through
 * MoneyManager. The converting_ flag spans the request: it is raised before sending and lowered in
 * the answer's callback.
 */
#include "rooms/shop_spawner.h"

#include "core/api.h"
#include "core/main_ui_manager.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"
#include "rooms/shop_button.h"
#include "rooms/web_view_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ShopSpawner)

namespace {

// Without a store the result is empty, the same as a missing value, so OpenPopUp then treats the
// player as a guest.
std::string Stored(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

}  // namespace

// Returns a message for a missing reference, or an empty string when all four are set.
// SpawnButtons uses them without testing them again.
std::string ShopSpawner::DidLoadLayout() {
  if (buttonTemplate.Empty() || !buttonParent)
    return "buttonTemplate and buttonParent: the conversion items need both";
  if (coinButtonTemplate.Empty() || !coinButtonParent)
    return "coinButtonTemplate and coinButtonParent: the coin pack items need both";
  return {};
}

void ShopSpawner::Start() {
  if (!myUiManager) myUiManager.Reset(MainUiManager::instance);
  // The payment window's manager stays with the screen, outside this page.
  if (!myWebViewManager) myWebViewManager.Reset(world().FindObjectOfType<WebViewManager>(true));
  SpawnButtons();
  if (username) SetShapedText(username.Get(), Stored(keys::kNickname));
}

void ShopSpawner::SpawnButtons() {
  std::vector<std::string> refused;
  shopData = ShopData::Load(world().assetsDir(), refused);
  if (!refused.empty()) ShowFeedback(packsRefusedText);
  for (const ShopButtons& pack : shopData.myShopButtons) {
    Object* item = world().layouts().Instantiate(buttonTemplate, buttonParent.Get());
    ShopButton* button = item ? item->GetComponent<ShopButton>() : nullptr;
    if (!button) {
      log::Error("The conversion item template has no ShopButton.");
      continue;
    }
    button->Initialize(pack);
    // The handler keeps its own copy of the pack, so it does not depend on shopData staying
    // unchanged.
    if (auto* control = item->GetComponent<ui::Button>())
      control->onClick.AddListener([this, pack] { OpenPopUp(pack); });
  }
  for (const CoinPack& pack : shopData.coinPacks) {
    Object* item = world().layouts().Instantiate(coinButtonTemplate, coinButtonParent.Get());
    ShopButton* button = item ? item->GetComponent<ShopButton>() : nullptr;
    if (!button) {
      log::Error("The coin pack item template has no ShopButton.");
      continue;
    }
    button->InitializeCoinPack(pack);
    button->payementMethodPanel = payementMethodPanel;
    button->myWebViewManager = myWebViewManager;
    button->myUiManager = myUiManager;
  }
}

void ShopSpawner::OpenPopUp(const ShopButtons& buttonData) {
  // No stored client id means a guest, who gets the guest panel and never reaches the
  // confirmation.
  if (Stored(keys::kClientId).empty()) {
    if (MainUiManager* ui = myUiManager ? myUiManager.Get() : MainUiManager::instance)
      ui->ShowGuestPanel();
    return;
  }
  if (!confirmPopUp) return;
  confirmPopUp->SetActive(true);
  if (confirmPopUpCoinCount)
    SetShapedText(confirmPopUpCoinCount.Get(), std::to_string(buttonData.amountAfterConversion));
  if (confirmPopUpTicketCount)
    SetShapedText(confirmPopUpTicketCount.Get(), std::to_string(buttonData.amountBeforeConversion));
  if (!confirmButton) return;
  // Handlers of earlier openings must go first: after viewing a 10-ticket pack and then a
  // 50-ticket one, a single confirm would otherwise run both.
  confirmButton->onClick.RemoveAllListeners();
  confirmButton->onClick.AddListener([this, buttonData] { OnButtonClick(buttonData); });
  // The pop-up can be opened for another pack while a request is waiting; the control then stays
  // disabled until the answer.
  confirmButton->SetInteractable(!converting_);
}

void ShopSpawner::OnButtonClick(const ShopButtons& buttonData) {
  log::Info("Button clicked: " + std::to_string(buttonData.amountBeforeConversion));
  if (converting_) return;
  if (!MoneyManager::CanBuyWithTicket(buttonData.amountBeforeConversion)) {
    ShowFeedback(negativeFeedbackText);
    return;
  }
  if (Api::isPutRunning) {
    // The wallet's one-at-a-time request would drop this one without an answer.
    log::Warning("Another wallet request is under way; the conversion was not sent.");
    ShowFeedback(negativeFeedbackText);
    return;
  }
  // Raised before the call, so that a callback run from inside ConvertMoney would still leave the
  // flag lowered.
  converting_ = true;
  if (confirmButton) confirmButton->SetInteractable(false);
  // The page may be gone when the answer arrives, so the callback holds a Ref and tests it instead
  // of using a bare this.
  Ref<ShopSpawner> self(this);
  MoneyManager::ConvertMoney(
      buttonData.amountBeforeConversion, buttonData.amountAfterConversion, buttonData.MoneyType,
      [self](bool converted) {
        ShopSpawner* shop = self.Get();
        if (!shop) return;
        shop->converting_ = false;
        if (shop->confirmButton) shop->confirmButton->SetInteractable(true);
        // After a refusal the pop-up stays open, so the player can confirm again.
        if (converted && shop->confirmPopUp) shop->confirmPopUp->SetActive(false);
        shop->ShowFeedback(converted ? shop->feedbackText : shop->negativeFeedbackText);
      });
}

void ShopSpawner::ShowFeedback(Ref<Object> message) {
  if (!message) return;
  message->SetActive(true);
  // The message is passed as a parameter because a coroutine keeps its parameters in its own
  // frame; a capture would belong to the temporary lambda, which is gone once the task is
  // suspended.
  StartTask([](Ref<Object> go) -> Task<> {
    co_await WaitSeconds{kFeedbackSeconds};
    if (go) go->SetActive(false);
  }(std::move(message)));
}

}  // namespace kivo
