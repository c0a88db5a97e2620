#pragma once
// The backend's base address and the product's class-wide path fields. Every address is the
// plain concatenation of the base address, a path and, for some calls, a suffix; the paths
// themselves are rows of the endpoint table (core/endpoints.h).
#include <string>

#include "core/endpoints.h"

namespace kivo {

class Constants {
 public:
  // Scheme and host of the backend, no trailing slash; from the settings at start.
  static inline std::string ip;

  // The product's path fields, filled from the endpoint table.
  static inline const std::string historyUrl = PathOf(endpoints::kHistory);
  static inline const std::string winnersUrl = PathOf(endpoints::kWinners);
  static inline const std::string closedRoomsUrl = PathOf(endpoints::kClosedRooms);
  static inline const std::string tokenValidatorUrl = PathOf(endpoints::kTokenValidator);
  static inline const std::string urlAds = PathOf(endpoints::kAds);
  static inline const std::string saveProgressUrlBrainko = PathOf(endpoints::kUpdateScore);
  static inline const std::string saveProgressUrlZumbo = PathOf(endpoints::kUpdateScore);
  static inline const std::string privateRoomUrl = PathOf(endpoints::kPrivateRoom);

  // Reads the base address from the run's settings ("baseUrl"); a trailing slash is dropped
  // so that concatenated paths never double it.
  static void LoadFromSettings();
};

}  // namespace kivo
