#pragma once
// The one test of what the platform opens: http:// or https:// (any letter case) followed by
// a host, and no control characters. Header only, with no dependencies, so that the web view
// programs (built without the engine) apply the same rule.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace kivo {

inline bool IsWebAddress(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    return url.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(b)) == a;
           });
  };
  std::string_view rest;
  if (startsWithNoCase("https://"))
    rest = url.substr(8);
  else if (startsWithNoCase("http://"))
    rest = url.substr(7);
  else
    return false;
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  return !rest.empty() && rest.front() != '/';
}

}  // namespace kivo
