/*
 * Shows a shop item and takes a coin pack through its purchase. ShowPickPaymentMethod fills the
 * shared panel and points its button at this item; Pay checks the conditions and posts the price;
 * HandleCallBackData reads the answer and has the web view manager open the pay page.
 * HandlePaymentResult adds the coins on success. costEnMillimes and amountToGet link these steps,
 * so they must be set before the panel opens.
 */
#include "rooms/shop_button.h"

#include <cstdio>

#include "core/main_ui_manager.h"
#include "core/request_guard.h"
#include "core/settings_keys.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/image/sprite_cache.h"
#include "engine/json/record.h"
#include "engine/platform/platform.h"
#include "engine/platform/web_address.h"
#include "engine/platform/web_view.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/settings.h"
#include "engine/store/local_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"
#include "rooms/web_view_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ShopButton)

namespace {

// A missing store counts as a guest, just like a store without a client id.
bool IsGuest() {
  LocalStore* store = LocalStore::Current();
  return !store || store->GetString(keys::kClientId).empty();
}

void SetPicture(const Ref<ui::Image>& image, const std::string& path) {
  // With no path, or a picture that does not load, the image keeps the sprite it already has.
  if (!image || path.empty()) return;
  SpriteRef sprite = SpriteRef::Load(path);
  if (sprite) image->sprite = std::move(sprite);
}

void SetText(const Ref<ui::Label>& label, const std::string& text) {
  if (label) SetShapedText(label.Get(), text);
}

}  // namespace

std::string ShopButton::PriceText(int millimes) {
  char text[48];
  // The remainder is padded to three digits: 12050 gives 12 and 50, shown as "12.050 TND", where
  // an unpadded 50 would read as "12.50".
  std::snprintf(text, sizeof text, "%d.%03d TND", millimes / 1000, millimes % 1000);
  return text;
}

MainUiManager* ShopButton::UiManager() const {
  return myUiManager ? myUiManager.Get() : MainUiManager::instance;
}

// Sets only the currency and what the item shows; costEnMillimes and amountToGet stay as they
// were, since InitializeCoinPack fills those.
void ShopButton::Initialize(const ShopButtons& myShopButton) {
  MoneyType = myShopButton.MoneyType;
  SetPicture(imgAfterConversion, myShopButton.imgAfterConversion);
  SetPicture(imgBeforeConversion, myShopButton.imgBeforeConversion);
  SetText(amountAfterConversion, std::to_string(myShopButton.amountAfterConversion));
  SetText(amountBeforeConversion, std::to_string(myShopButton.amountBeforeConversion));
}

void ShopButton::InitializeCoinPack(const CoinPack& pack) {
  costEnMillimes = pack.costEnMillimes;
  amountToGet = pack.amountToGet;
  SetText(amountAfterConversion, std::to_string(pack.amountToGet));
  SetText(amountBeforeConversion, PriceText(pack.costEnMillimes));
}

void ShopButton::ShowPickPaymentMethod() {
  if (IsGuest()) {
    if (MainUiManager* ui = UiManager()) ui->ShowGuestPanel();
    return;
  }
  Object* panel = payementMethodPanel.Get();
  if (!panel) return;
  // One panel serves every coin pack: it shows and pays the pack that opened it.
  if (Object* coins = panel->Find("Card/Pack/Value"))
    if (auto* label = coins->GetComponent<ui::Label>())
      SetShapedText(label, std::to_string(amountToGet));
  if (Object* price = panel->Find("Card/Price"))
    if (auto* label = price->GetComponent<ui::Label>())
      SetShapedText(label, PriceText(costEnMillimes));
  if (Object* pay = panel->Find("Card/Pay"))
    if (auto* button = pay->GetComponent<ui::Button>()) {
      // Without this the button would keep the listeners of items opened earlier, and one press
      // would call Pay on each of them.
      button->onClick.RemoveAllListeners();
      Ref<ShopButton> self(this);
      button->onClick.AddListener([self] {
        if (self) self->Pay();
      });
    }
  panel->SetActive(true);
}

void ShopButton::Pay() {
  if (payementMethodPanel) payementMethodPanel->SetActive(false);
  // Asked again here because Pay is also bound as an operation of its own and can run without
  // ShowPickPaymentMethod.
  if (IsGuest()) {
    if (MainUiManager* ui = UiManager()) ui->ShowGuestPanel();
    return;
  }
  WebViewManager* manager = myWebViewManager.Get();
  if (!manager) {
    log::Error("The shop item has no web view manager; no payment starts.");
    return;
  }
  if (manager->isCurrentlyPaying) {
    // One payment at a time: the window of the running one comes back instead.
    manager->RaisePayment();
    return;
  }
  // Checked before the request, so no payment is initiated whose page could not be shown.
  if (!Platform::webView().Available()) {
    manager->ShowUnavailable();
    return;
  }
  std::string url =
      Settings::Current().GetOr(std::string(settings::kGatewayInitPaymentUrl), std::string());
  if (!IsWebAddress(url)) {
    log::Error("The payment gateway's address is not set (setting gatewayInitPaymentUrl).");
    manager->ShowStartFailed();
    return;
  }
  // The key is the same for all items, so while one initiation waits for its answer, a press on
  // another item ends here without a message.
  std::optional<RequestGuard::Hold> hold = RequestGuard::TryTake(kPaymentChannel);
  if (!hold) return;
  // The hold moves into the callback and so stays taken while the request is under way. The price
  // travels as plain millimes, 5000 for a pack shown as "5.000 TND".
  StartTask(Api::PostWithApiKey(
      std::move(url), std::to_string(costEnMillimes),
      [this, hold = std::move(*hold)](ApiText answer) { HandleCallBackData(std::move(answer)); }));
}

void ShopButton::HandleCallBackData(ApiText response) {
  WebViewManager* manager = myWebViewManager.Get();
  auto read = response ? FromJson<PaymentResponse>(*response) : JsonResult<PaymentResponse>{};
  if (!response) log::Error("The payment gateway did not answer.");
  // No answer, an unreadable one and one without a pay page all end in the same message to the
  // player; only the log tells a missing answer from the other two.
  if (!read || read.value->payUrl.empty()) {
    if (response) log::Error("Failed to parse JSON response");
    if (manager) manager->ShowStartFailed();
    return;
  }
  if (!manager) return;
  if (!manager->enabled()) manager->SetEnabled(true);
  // Set before the page opens, so the manager already knows by then which item is being paid.
  manager->clickedShopButton.Reset(this);
  if (manager->OpenPayUrl(read.value->payUrl, read.value->paymentRef))
    log::Info("Pay URL: " + read.value->payUrl);
}

void ShopButton::HandlePaymentResult(bool success) {
  if (success) MoneyManager::AddCoins(amountToGet, "Kivocoins Purchase");
}

}  // namespace kivo
