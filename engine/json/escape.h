#pragma once
// Escaping for JSON text built by hand (request bodies, journal entries). Ordinary text comes
// out byte for byte as plain concatenation would give it.
#include <string>
#include <string_view>

namespace kivo {

// The inside of a JSON string for TEXT: quote, backslash and control characters are escaped
// (\", \\, \n, \r, \t, \b, \f, \u00XX); valid UTF-8 is kept as it is; a byte that is not
// part of valid UTF-8 becomes \ufffd, so the result is always valid JSON.
std::string JsonEscape(std::string_view text);

// JsonEscape with the surrounding quotes.
std::string JsonQuote(std::string_view text);

}  // namespace kivo
