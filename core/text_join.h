#pragma once
// Texts joined in one buffer. GCC 12 at -O3 warns falsely (-Wrestrict, -Wstringop-overflow) on
// "literal" + std::to_string(n), so numbers in messages and bodies are joined with this.
#include <initializer_list>
#include <string>
#include <string_view>

namespace kivo {

inline std::string Join(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (auto p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (auto p : parts) out.append(p);
  return out;
}

}  // namespace kivo
