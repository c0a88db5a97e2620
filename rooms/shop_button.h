#pragma once
// One item of the shop: a conversion pack (tickets for coins, tapped to open the confirmation)
// or a coin pack bought with money through the payment gateway.
//
// A coin pack's buy control calls ShowPickPaymentMethod: a guest gets the guest panel, a
// player the payment-method panel, whose pay control is bound to this item's Pay. Pay sends
// the payment initiation (merchant key and wallet from the settings) and opens the gateway's
// pay page in the web view manager's window. While a payment runs, Pay raises its window
// instead of starting another; where no window can open, Pay says so and starts nothing; a
// gateway that does not answer, or answers without a pay page, stops the purchase with a short
// message.
//
// Layout (a template): {"type": "ShopButton", "imgAfterConversion": "@./Gain/Icon#Image",
//   "amountAfterConversion": "@./Gain/Value#Label", "imgBeforeConversion": "@...#Image",
//   "amountBeforeConversion": "@...#Label"}; the spawner sets the rest.
#include <optional>
#include <string>

#include "core/api.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "rooms/participation_method.h"
#include "rooms/shop_data.h"

namespace kivo {

class MainUiManager;
class WebViewManager;

namespace ui {
class Image;
class Label;
}  // namespace ui

// The gateway's answer to a payment initiation.
struct PaymentResponse {
  std::string payUrl;
  std::string paymentRef;
  template <class V>
  void Fields(V& v) {
    v.Field("payUrl", payUrl);
    v.Field("paymentRef", paymentRef);
  }
};

class ShopButton : public Component {
  KIVO_COMPONENT(ShopButton)
 public:
  // The one payment initiation waiting for the gateway, whichever item sent it.
  static constexpr std::string_view kPaymentChannel = "payment";

  Ref<ui::Image> imgAfterConversion;
  Ref<ui::Image> imgBeforeConversion;
  Ref<ui::Label> amountAfterConversion;
  Ref<ui::Label> amountBeforeConversion;
  ParticipationMethod MoneyType = ParticipationMethod::none;
  Ref<Object> payementMethodPanel;
  Ref<MainUiManager> myUiManager;
  Ref<WebViewManager> myWebViewManager;
  int costEnMillimes = 0;
  int amountToGet = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("imgAfterConversion", imgAfterConversion);
    v.Field("imgBeforeConversion", imgBeforeConversion);
    v.Field("amountAfterConversion", amountAfterConversion);
    v.Field("amountBeforeConversion", amountBeforeConversion);
    v.Field("MoneyType", MoneyType);
    v.Field("payementMethodPanel", payementMethodPanel);
    v.Field("myWebViewManager", myWebViewManager);
    v.Field("costEnMillimes", costEnMillimes);
    v.Field("amountToGet", amountToGet);
    v.Op("ShowPickPaymentMethod", &ShopButton::ShowPickPaymentMethod);
    v.Op("Pay", &ShopButton::Pay);
  }

  // A conversion pack's item.
  void Initialize(const ShopButtons& myShopButton);
  // A coin pack's item: the coins it brings and its price.
  void InitializeCoinPack(const CoinPack& pack);
  void ShowPickPaymentMethod();
  void Pay();
  void HandleCallBackData(ApiText response);
  void HandlePaymentResult(bool success);

  // "5.000 TND" for 5000 millimes.
  static std::string PriceText(int millimes);

 private:
  MainUiManager* UiManager() const;
};

}  // namespace kivo
