/*
 * Follows one payment from opening the pay page to the message on the reloaded screen. OpenPayUrl
 * stores the address and reference, and each address shown is classified against them until one
 * marks an end. Finish then records the outcome in the static TransactionStatus and reloads the
 * scene, where the new manager's Start picks it up. isCurrentlyPaying guards the callbacks, so an
 * ended payment is not handled twice.
 */
#include "rooms/web_view_manager.h"

#include "core/main_ui_manager.h"
#include "engine/platform/platform.h"
#include "engine/platform/web_address.h"
#include "engine/platform/web_view.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "rooms/money_manager.h"
#include "rooms/shop_button.h"
#include "rooms/transaction_status.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(WebViewManager)

std::string WebViewManager::DidLoadLayout() {
  if (feedBackTextTime <= 0) return "feedBackTextTime must be positive";
  return {};
}

void WebViewManager::Start() {
  for (Ref<Object>* message :
       {&positiveFeedBackText, &negativeFeedBackText, &unavailableText, &startFailedText})
    if (*message) (*message)->SetActive(false);
  // The status is static and so outlives the scene; anything but NotAttempted means this start
  // follows a payment.
  if (TransactionStatus::CurrentStatus != TransactionStatus::Status::NotAttempted)
    StartTask(ShowStatusAfterReload());
}

Task<> WebViewManager::ShowStatusAfterReload() {
  // One frame later, so the main screen has opened its first page before the shop replaces it.
  co_await NextFrame{};
  if (shopPage && MainUiManager::instance) MainUiManager::instance->OpenPage(shopPage.Get());
  bool paid = TransactionStatus::CurrentStatus == TransactionStatus::Status::Successful;
  Show(paid ? positiveFeedBackText : negativeFeedBackText, feedBackTextTime);
  // Shown once: a later visit to the shop must not repeat it.
  TransactionStatus::ResetStatus();
}

bool WebViewManager::OpenPayUrl(const std::string& url, const std::string& paymentRef) {
  WebView& view = Platform::webView();
  // The address is tested before the web view, so a bad address shows the start-failed message
  // even where no window could open.
  if (!IsWebAddress(url)) {
    log::Warning("The pay address is not an http or https address; no payment window opens.");
    ShowStartFailed();
    return false;
  }
  if (!view.Available()) {
    ShowUnavailable();
    return false;
  }
  // Both callbacks classify against these two values, so they are set before the window opens.
  payUrl_ = url;
  paymentRef_ = paymentRef;
  currentUrlString.clear();
  bool opened = view.Open(url,
                          {.onAddress = [this](const std::string& shown) { OnAddress(shown); },
                           .onClosed = [this] { OnClosed(); }},
                          Life().Token());
  if (!opened) {
    ShowUnavailable();
    return false;
  }
  isCurrentlyPaying = true;
  return true;
}

bool WebViewManager::RaisePayment() {
  return isCurrentlyPaying && Platform::webView().Raise();
}

void WebViewManager::OnAddress(const std::string& url) {
  // Addresses that arrive after the end has been handled are ignored.
  if (!isCurrentlyPaying) return;
  currentUrlString = url;
  PaymentEnd end = PaymentAddress::Classify(url, payUrl_, paymentRef_);
  if (end != PaymentEnd::None) Finish(end);
}

void WebViewManager::OnClosed() {
  if (!isCurrentlyPaying) return;
  // The last address is classified once more, so an end reached just before closing still goes
  // through Finish.
  PaymentEnd end = PaymentAddress::Classify(currentUrlString, payUrl_, paymentRef_);
  if (end != PaymentEnd::None) {
    Finish(end);
    return;
  }
  log::Info("The payment window closed before the payment ended.");
  isCurrentlyPaying = false;
  currentUrlString.clear();
  clickedShopButton.Reset(nullptr);
  // A payment completed in the window is credited by the backend on the gateway's notification.
  MoneyManager::UpdateMoney();
}

void WebViewManager::Finish(PaymentEnd end) {
  const bool success = end == PaymentEnd::Success;
  log::Info(success ? "Handling payment success..." : "Handling payment failure...");
  // Cleared before Close, so that a closing callback set off by it returns at once instead of
  // handling the payment again.
  isCurrentlyPaying = false;
  currentUrlString.clear();
  Platform::webView().Close();
  if (success) {
    // The button is told before the scene reloads, while it can still be reached; it may already
    // be gone, hence the test.
    if (ShopButton* button = clickedShopButton.Get()) button->HandlePaymentResult(true);
    TransactionStatus::SetSuccess();
  } else {
    TransactionStatus::SetFailure();
  }
  clickedShopButton.Reset(nullptr);
  world().LoadScene(world().activeSceneName());
}

void WebViewManager::Show(Ref<Object> message, double seconds) {
  if (!message) return;
  message->SetActive(true);
  // The message and the wait are parameters, not captures: parameters are kept in the coroutine's
  // frame, while captures would die with this temporary lambda at the first suspension. The
  // message is tested again after the wait.
  StartTask([](Ref<Object> go, double wait) -> Task<> {
    co_await WaitSeconds{wait};
    if (go) go->SetActive(false);
  }(std::move(message), seconds));
}

}  // namespace kivo
