#pragma once
// The payment window of the shop: opens the gateway's pay page in the platform's web view and
// watches every address it shows, in order, for the end of the payment (see PaymentAddress).
// A success credits the paid pack through the wallet's journal, a failure credits nothing;
// either way the window closes, the outcome is kept in TransactionStatus and the screen
// reloads. The reloaded screen's manager reopens the shop page, shows the outcome's message
// for feedBackTextTime seconds, once, and forgets it.
//
// When the player closes the window (or its program ends) the watch ends with one last look at
// the address shown; without an end there, the balances are read again, since the backend
// credits a payment on the gateway's notification whether or not the window saw it.
//
// Layout (on an object that stays active with the screen, not on the shop page itself):
//   {"type": "WebViewManager", "positiveFeedBackText": "@...", "negativeFeedBackText": "@...",
//    "unavailableText": "@...", "startFailedText": "@...", "feedBackTextTime": 4,
//    "shopPage": "@Canvas/Pages/ShopPage"}
#include <string>
#include <string_view>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "rooms/payment_address.h"

namespace kivo {

class ShopButton;

class WebViewManager : public Component {
  KIVO_COMPONENT(WebViewManager)
 public:
  static constexpr std::string_view SuccessKeyword = PaymentAddress::SuccessKeyword;
  static constexpr std::string_view FailureKeyword = PaymentAddress::FailureKeyword;

  Ref<Object> positiveFeedBackText;
  Ref<Object> negativeFeedBackText;
  // Shown when no payment window can open here, and when the gateway gave no pay page.
  Ref<Object> unavailableText;
  Ref<Object> startFailedText;
  float feedBackTextTime = 4;
  // The page reopened after the reload that follows a payment.
  Ref<Object> shopPage;
  Ref<ShopButton> clickedShopButton;
  bool isCurrentlyPaying = false;
  std::string currentUrlString;

  template <class V>
  void Fields(V& v) {
    v.Field("positiveFeedBackText", positiveFeedBackText);
    v.Field("negativeFeedBackText", negativeFeedBackText);
    v.Field("unavailableText", unavailableText);
    v.Field("startFailedText", startFailedText);
    v.Field("feedBackTextTime", feedBackTextTime);
    v.Field("shopPage", shopPage);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  // Opens the pay page of the payment PAYMENTREF; false (with a message shown) when the
  // address is not http or https or no window can open.
  bool OpenPayUrl(const std::string& url, const std::string& paymentRef = {});
  // Brings the payment window to the front; false when none is open.
  bool RaisePayment();
  void ShowUnavailable() { Show(unavailableText, feedBackTextTime); }
  void ShowStartFailed() { Show(startFailedText, feedBackTextTime); }

 private:
  void OnAddress(const std::string& url);
  void OnClosed();
  void Finish(PaymentEnd end);
  void Show(Ref<Object> message, double seconds);
  Task<> ShowStatusAfterReload();
  std::string payUrl_;
  std::string paymentRef_;
};

}  // namespace kivo
