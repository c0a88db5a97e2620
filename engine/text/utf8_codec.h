#pragma once
// UTF-8 to code points and back, for the text module's own use. A malformed byte becomes
// U+FFFD, so outside text never makes shaping or layout fail.
#include <string>
#include <string_view>
#include <vector>

namespace kivo::text::utf8 {

std::u32string Decode(std::string_view text);
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view codePoints);

}  // namespace kivo::text::utf8
