#pragma once
// The backend's base address and the fixed paths. Every address is the plain concatenation
// of the base address, a path and, for some calls, a suffix.
#include <string>

namespace kivo {

class Constants {
 public:
  // Scheme and host of the backend, no trailing slash; from the settings at start.
  static inline std::string ip;

  static inline const std::string historyUrl = "/app/historic";
  static inline const std::string winnersUrl = "/app/winner/";
  static inline const std::string closedRoomsUrl = "/app/room/expired/";
  static inline const std::string tokenValidatorUrl = "/api/auth/refresh-token/CLIENT";
  static inline const std::string urlAds = "/app/ads/";
  static inline const std::string saveProgressUrlBrainko = "/app/room/update-score/";
  static inline const std::string saveProgressUrlZumbo = "/app/room/update-score/";
  static inline const std::string privateRoomUrl = "/app/room/private_participant/";

  // Paths held by the classes that use them, gathered here so no class repeats a literal.
  static inline const std::string loginPath = "/api/auth/authenticate/CLIENT";
  static inline const std::string signUpPath = "/api/auth/clientRegister";
  static inline const std::string logoutPath = "/api/auth/logout";
  static inline const std::string versionPath = "/app/version/android";
  static inline const std::string getMoneyPath = "/app/client";
  static inline const std::string convertMoneyPath = "/app/client/convert/";
  static inline const std::string loadingPath = "/app/loading";

  // Reads the base address from the run's settings ("baseUrl"); a trailing slash is dropped
  // so that concatenated paths never double it.
  static void LoadFromSettings();
};

}  // namespace kivo
