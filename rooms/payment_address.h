#pragma once
// How an address the payment window shows ends a payment. Only an address on the pay page's
// own host counts, and only the words of its path: a help link, another site or a query that
// happens to hold "success" does not. "success" is looked for first, then "failure". A success
// must name this payment in its "payment_ref" query value; any address that names another
// payment counts for nothing.
#include <string>
#include <string_view>

namespace kivo {

enum class PaymentEnd { None, Success, Failure };

struct PaymentAddress {
  static constexpr std::string_view SuccessKeyword = "success";
  static constexpr std::string_view FailureKeyword = "failure";
  static constexpr std::string_view kReferenceKey = "payment_ref";

  // ADDRESS seen during the payment opened at PAYURL whose gateway reference is PAYMENTREF
  // (empty when the gateway gave none: no reference is then asked for).
  static PaymentEnd Classify(std::string_view address, std::string_view payUrl,
                             std::string_view paymentRef);
};

}  // namespace kivo
