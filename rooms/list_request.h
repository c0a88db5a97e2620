#pragma once
// What every list request of the main screen appends to its path: the interface language's
// code in upper case ("FR", "EN", "AR"), then, for a paged list, the page query; and the
// catalogue lists those requests fill, which are the interface language's own.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/game_data.h"
#include "engine/text/localization.h"

namespace kivo {

inline std::string ListLanguageCode() {
  std::string code = text::Localization::Shared().SelectedCode();
  if (code.empty()) code = std::string(text::Localization::kFallbackCode);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return code;
}

// The run's catalogue with the lists of the interface language in place: a list read in
// another language never shows, and one read earlier in this language comes back.
inline GameData* CatalogueFor(const Ref<GameData>& own) {
  GameData* data = GameData::Live(own);
  if (data) data->UseLanguage(ListLanguageCode());
  return data;
}

inline std::string PagingQuery(int pageNumber, int pageSize) {
  return "?page=" + std::to_string(pageNumber) + "&size=" + std::to_string(pageSize);
}

}  // namespace kivo
