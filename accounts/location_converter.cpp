/*
 * Translates governorate names between English, French and Arabic by exact text match. Three
 * constant tables serve all directions: a lookup by key goes one way, and KeyOf searches the
 * values to go the other. Each conversion tries the two other languages in turn and otherwise
 * returns its input, so a name already in the target language passes through.
 */
#include "accounts/location_converter.h"

#include "engine/runtime/log.h"

namespace kivo {

namespace {

// The key whose value is name, or null.
const std::string* KeyOf(const LocationConverter::Table& table, std::string_view name) {
  // A linear scan, cheap for 24 entries. The values within each table are distinct, so at most one
  // key can match; a repeated value would make the answer depend on the map's key order.
  for (const auto& [key, value] : table)
    if (value == name) return &key;
  return nullptr;
}

}  // namespace

const LocationConverter::Table& LocationConverter::arabicToEnglishMappings() {
  // The Arabic spellings must stay byte for byte the same as in frenchToArabicMappings: ToEnglish
  // looks them up here, ToFrench there.
  static const Table table{
      {"ﺔﻧﺎﻳرا", "Ariana"},   {"ﺔﺟﺎﺑ", "Beja"},       {"سوﺮﻋ ﻦﺑ", "Ben Arous"},
      {"ترﺰﻨﺑ", "Bizerte"},   {"ﺲﺑﺎﻗ", "Gabes"},      {"ﺔﺼﻔﻗ", "Gafsa"},
      {"ﺔﺑوﺪﻨﺟ", "Jendouba"}, {"ناوﺮﻴﻗ", "Kairouan"}, {"ﻦﻳﺮﺼﻗ", "Kasserine"},
      {"ﻲﻠﺒﻗ", "Kebili"},     {"فﺎﻛ", "Kef"},         {"ﺔﻳﺪﻬﻣ", "Mahdia"},
      {"ﺔﺑﻮﻨﻣ", "Manouba"},   {"ﻦﻴﻧﺪﻣ", "Medenine"},  {"ﺮﻴﺘﺴﻨﻣ", "Monastir"},
      {"ﻞﺑﺎﻧ", "Nabeul"},     {"ﺲﻗﺎﻔﺻ", "Sfax"},      {"ﺪﻳزﻮﺑ يﺪﻴﺳ", "Sidi Bouzid"},
      {"ﺔﻧﺎﻴﻠﺳ", "Siliana"},  {"ﻪﺳﻮﺳ", "Sousse"},     {"ﻦﻳوﺎﻄﺗ", "Tataouine"},
      {"رزﻮﺗ", "Tozeur"},     {"ﺲﻧﻮﺗ", "Tunis"},      {"ناﻮﻏز", "Zaghouan"},
  };
  return table;
}

const LocationConverter::Table& LocationConverter::frenchToEnglishMappings() {
  static const Table table{
      {"Ariana", "Ariana"},     {"Béja", "Beja"},         {"Ben Arous", "Ben Arous"},
      {"Bizerte", "Bizerte"},   {"Gabès", "Gabes"},       {"Gafsa", "Gafsa"},
      {"Jendouba", "Jendouba"}, {"Kairouan", "Kairouan"}, {"Kasserine", "Kasserine"},
      {"Kebili", "Kebili"},     {"Kef", "Kef"},           {"Mahdia", "Mahdia"},
      {"Manouba", "Manouba"},   {"Medenine", "Medenine"}, {"Monastir", "Monastir"},
      {"Nabeul", "Nabeul"},     {"Sfax", "Sfax"},         {"Sidi Bouzid", "Sidi Bouzid"},
      {"Siliana", "Siliana"},   {"Sousse", "Sousse"},     {"Tataouine", "Tataouine"},
      {"Tozeur", "Tozeur"},     {"Tunis", "Tunis"},       {"Zaghouan", "Zaghouan"},
  };
  return table;
}

const LocationConverter::Table& LocationConverter::frenchToArabicMappings() {
  static const Table table{
      {"Ariana", "ﺔﻧﺎﻳرا"},   {"Béja", "ﺔﺟﺎﺑ"},       {"Ben Arous", "سوﺮﻋ ﻦﺑ"},
      {"Bizerte", "ترﺰﻨﺑ"},   {"Gabès", "ﺲﺑﺎﻗ"},      {"Gafsa", "ﺔﺼﻔﻗ"},
      {"Jendouba", "ﺔﺑوﺪﻨﺟ"}, {"Kairouan", "ناوﺮﻴﻗ"}, {"Kasserine", "ﻦﻳﺮﺼﻗ"},
      {"Kebili", "ﻲﻠﺒﻗ"},     {"Kef", "فﺎﻛ"},         {"Mahdia", "ﺔﻳﺪﻬﻣ"},
      {"Manouba", "ﺔﺑﻮﻨﻣ"},   {"Medenine", "ﻦﻴﻧﺪﻣ"},  {"Monastir", "ﺮﻴﺘﺴﻨﻣ"},
      {"Nabeul", "ﻞﺑﺎﻧ"},     {"Sfax", "ﺲﻗﺎﻔﺻ"},      {"Sidi Bouzid", "ﺪﻳزﻮﺑ يﺪﻴﺳ"},
      {"Siliana", "ﺔﻧﺎﻴﻠﺳ"},  {"Sousse", "ﻪﺳﻮﺳ"},     {"Tataouine", "ﻦﻳوﺎﻄﺗ"},
      {"Tozeur", "رزﻮﺗ"},     {"Tunis", "ﺲﻧﻮﺗ"},      {"Zaghouan", "ناﻮﻏز"},
  };
  return table;
}

std::string LocationConverter::ToEnglish(std::string_view location) {
  // The source language need not be given. "Béja" is no Arabic key but is a French one and gives
  // "Beja"; "Beja" itself is in neither key set and comes back as it is.
  if (auto it = arabicToEnglishMappings().find(location); it != arabicToEnglishMappings().end())
    return it->second;
  if (auto it = frenchToEnglishMappings().find(location); it != frenchToEnglishMappings().end())
    return it->second;
  return std::string(location);
}

std::string LocationConverter::ToFrench(std::string_view location) {
  // Both searches run backwards, from value to French key: "Gabes" misses the Arabic values, then
  // matches an English one and gives "Gabès".
  if (const std::string* french = KeyOf(frenchToArabicMappings(), location)) return *french;
  if (const std::string* french = KeyOf(frenchToEnglishMappings(), location)) return *french;
  return std::string(location);
}

std::string LocationConverter::ToArabic(std::string_view location) {
  // English is tried first, so a name spelled alike in both languages, such as "Sfax", is settled
  // here; "Béja" needs the French table below.
  if (const std::string* arabic = KeyOf(arabicToEnglishMappings(), location)) {
    log::Error("Converted from english to arabic");
    return *arabic;
  }
  if (auto it = frenchToArabicMappings().find(location); it != frenchToArabicMappings().end()) {
    log::Error("Converted from french to arabic");
    return it->second;
  }
  return std::string(location);
}

}  // namespace kivo
