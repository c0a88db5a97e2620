/*
 * Decides from a shown address alone how a payment ended, keeping no state between calls. Classify
 * cuts both addresses with Split, compares their origins, then reads the reference from the query
 * before it looks at the words of the path. An address that cannot be split yields None.
 */
#include "rooms/payment_address.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/web_address.h"

namespace kivo {

namespace {

// The views point into the address given to Split, so that text must outlive them; origin is a
// copy because it is lowered.
struct Parts {
  std::string origin;  // scheme and authority, lower case
  std::string_view path, query;
};

bool Split(std::string_view url, Parts& out) {
  if (!IsWebAddress(url)) return false;
  size_t scheme = url.find("://");
  size_t pathAt = url.find_first_of("/?#", scheme + 3);
  std::string_view origin = url.substr(0, pathAt);
  // Credentials before the host would let another host pose as this one.
  if (origin.find('@') != std::string_view::npos) return false;
  out.origin.assign(origin.begin(), origin.end());
  std::transform(out.origin.begin(), out.origin.end(), out.origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (pathAt == std::string_view::npos) return true;
  std::string_view rest = url.substr(pathAt);
  // The fragment goes first, so a '?' inside it cannot start a query: "/a/success?payment_ref=7#x"
  // leaves path "/a/success" and query "payment_ref=7".
  rest = rest.substr(0, rest.find('#'));
  size_t q = rest.find('?');
  out.path = rest.substr(0, q);
  if (q != std::string_view::npos) out.query = rest.substr(q + 1);
  return true;
}

// The value of KEY in QUERY; none when KEY is absent.
bool QueryValue(std::string_view query, std::string_view key, std::string_view& value) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // The '=' right after the key keeps "payment_ref2=7" from matching. The first match wins, its
    // value is not percent-decoded, and "payment_ref=" counts as present but empty.
    if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=') {
      value = pair.substr(key.size() + 1);
      return true;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return false;
}

}  // namespace

PaymentEnd PaymentAddress::Classify(std::string_view address, std::string_view payUrl,
                                    std::string_view paymentRef) {
  Parts shown, pay;
  if (!Split(address, shown) || !Split(payUrl, pay) || shown.origin != pay.origin)
    return PaymentEnd::None;
  std::string_view ref;
  bool named = QueryValue(shown.query, kReferenceKey, ref);
  // This comes before both keywords, so with reference "7" an address naming "8" is not even a
  // failure. A failure that names no payment still counts.
  if (named && !paymentRef.empty() && ref != paymentRef) return PaymentEnd::None;
  if (shown.path.find(SuccessKeyword) != std::string_view::npos)
    return named || paymentRef.empty() ? PaymentEnd::Success : PaymentEnd::None;
  if (shown.path.find(FailureKeyword) != std::string_view::npos) return PaymentEnd::Failure;
  return PaymentEnd::None;
}

}  // namespace kivo
