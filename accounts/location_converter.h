#pragma once
// The 24 Tunisian governorates the profile offers as locations, with their names in English,
// French and Arabic. The English name is what the backend receives; the Arabic names are kept
// as the shaping routine shows them (presentation forms, display order), so a shaped option
// text compares equal to them.
#include <map>
#include <string>
#include <string_view>

namespace kivo {

class LocationConverter {
 public:
  using Table = std::map<std::string, std::string, std::less<>>;

  // Built on first use.
  static const Table& arabicToEnglishMappings();  // Arabic -> English
  static const Table& frenchToEnglishMappings();  // French -> English
  static const Table& frenchToArabicMappings();   // French -> Arabic

  // A name the tables do not know comes back unchanged.
  static std::string ToEnglish(std::string_view location);
  static std::string ToFrench(std::string_view location);
  static std::string ToArabic(std::string_view location);
};

}  // namespace kivo
