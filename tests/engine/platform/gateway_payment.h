/*
 * Starts a payment over HTTP on a development server and later asks how it ended.
 * StartGatewayPayment first reads the wallet id and key from the server's own settings and then
 * posts the payment; the paymentRef it returns is the key for GatewayPaymentStatus. Failures come
 * back as nullopt or an empty string.
 */
#pragma once
// A payment started on kivo-server's stand-in gateway the way the shop starts one, and the
// gateway's word on how it ended, for the web view tests.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kivo::test {

struct GatewayPayment {
  std::string payUrl;
  std::string paymentRef;
};

// The amount is in thousandths of a dinar, so the default of 5000 is 5 TND.
inline std::optional<GatewayPayment> StartGatewayPayment(const std::string& baseUrl,
                                                         long long millimes = 5000) {
  httplib::Client client(baseUrl);
  auto settings = client.Get("/dev/settings");
  if (!settings || settings->status != 200) return std::nullopt;
  // With exceptions turned off, a body that is not JSON gives a discarded value, which the
  // is_object() check below rejects.
  auto s = nlohmann::json::parse(settings->body, nullptr, false);
  if (!s.is_object()) return std::nullopt;
  nlohmann::json body = {{"receiverWalletId", s.value("gatewayWalletId", "")},
                         {"token", "TND"},
                         {"amount", millimes},
                         {"type", "immediate"},
                         {"acceptedPaymentMethods", {"wallet", "bank_card", "e-DINAR"}},
                         {"lifespan", 10},
                         {"webhook", baseUrl + "/app/payment/notification"},
                         {"silentWebhook", true}};
  httplib::Headers headers = {{"x-api-key", s.value("gatewayApiKey", "")}};
  auto answer = client.Post("/gateway/api/v2/payments/init-payment", headers, body.dump(),
                            "application/json");
  if (!answer || answer->status != 200) return std::nullopt;
  auto a = nlohmann::json::parse(answer->body, nullptr, false);
  if (!a.is_object() || !a.contains("payUrl")) return std::nullopt;
  // payUrl was checked above, but a missing paymentRef becomes an empty string.
  return GatewayPayment{a.value("payUrl", ""), a.value("paymentRef", "")};
}

// "completed", "cancelled", "pending", or "" when the gateway does not know it.
inline std::string GatewayPaymentStatus(const std::string& baseUrl, const std::string& ref) {
  httplib::Client client(baseUrl);
  auto answer = client.Get(("/app/payment/notification?payment_ref=" + ref).c_str());
  if (!answer || answer->status != 200) return {};
  auto a = nlohmann::json::parse(answer->body, nullptr, false);
  return a.is_object() ? a.value("status", "") : std::string();
}

}  // namespace kivo::test
