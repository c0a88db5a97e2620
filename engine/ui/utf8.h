#pragma once
// Character-level helpers for UTF-8 text: limits and carets count characters (code points),
// never bytes, so a multi-byte letter is never cut in half.
#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::ui::utf8 {

// Splits text into code points; a malformed byte becomes U+FFFD.
std::u32string Decode(std::string_view text);
std::string Encode(const std::u32string& codePoints);
void Append(std::string& out, char32_t cp);
size_t Length(std::string_view text);

}  // namespace kivo::ui::utf8
