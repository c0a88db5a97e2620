#pragma once
// What every list request of the main screen appends to its path: the interface language's
// code in upper case ("FR", "EN", "AR"), then, for a paged list, the page query.
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/text/localization.h"

namespace kivo {

inline std::string ListLanguageCode() {
  std::string code = text::Localization::Shared().SelectedCode();
  if (code.empty()) code = std::string(text::Localization::kFallbackCode);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return code;
}

inline std::string PagingQuery(int pageNumber, int pageSize) {
  return "?page=" + std::to_string(pageNumber) + "&size=" + std::to_string(pageSize);
}

}  // namespace kivo
