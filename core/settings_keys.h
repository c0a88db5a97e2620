#pragma once
// Names of the run's settings read by the app core. Values come from the settings file, the
// environment (KIVO_ plus upper snake case) or flags; they are never built in and never
// logged, since several are secrets.
#include <string_view>

namespace kivo::settings {

// Scheme and host of the backend.
inline constexpr std::string_view kBaseUrl = "baseUrl";
// The payment gateway: payment-initiation address, merchant key ("x-api-key"), merchant
// wallet id and the notification address handed to the gateway.
inline constexpr std::string_view kGatewayInitPaymentUrl = "gatewayInitPaymentUrl";
inline constexpr std::string_view kGatewayApiKey = "gatewayApiKey";
inline constexpr std::string_view kGatewayWalletId = "gatewayWalletId";
inline constexpr std::string_view kGatewayWebhookUrl = "gatewayWebhookUrl";
// The terms-and-conditions page, opened in the browser.
inline constexpr std::string_view kTermsUrl = "termsUrl";
// Google sign-in: the web client id and the identity provider's addresses.
inline constexpr std::string_view kGoogleClientId = "googleClientId";
inline constexpr std::string_view kIdpIssuer = "idpIssuer";
inline constexpr std::string_view kIdpAuthorizeUrl = "idpAuthorizeUrl";
inline constexpr std::string_view kIdpTokenUrl = "idpTokenUrl";
// Where the picture cache lives; by default the "images" folder of the data folder.
inline constexpr std::string_view kImageCacheDir = "imageCacheDir";

// Every game setting, so the environment can give any of them.
inline constexpr std::string_view kAll[] = {
    kBaseUrl,       kGatewayInitPaymentUrl, kGatewayApiKey, kGatewayWalletId, kGatewayWebhookUrl,
    kTermsUrl,      kGoogleClientId,        kIdpIssuer,     kIdpAuthorizeUrl, kIdpTokenUrl,
    kImageCacheDir,
};

}  // namespace kivo::settings
