/*
 * Concatenates without separators or encoding, so kAds with suffix "5" ends in "/app/ads/5".
 */
#include "core/endpoints.h"

#include "core/constants.h"

namespace kivo {

std::string Address(const Endpoint& e, std::string_view suffix) {
  std::string url = Constants::ip;
  url += e.path;
  url += e.tail;
  url += suffix;
  return url;
}

}  // namespace kivo
