#pragma once
// A reference to one entry of a string table, as layouts put it on labels:
//   "localizedString": {"table": "Common", "key": "ok"}
// The text itself is looked up in the selected locale when the label shows it, and again
// whenever the locale changes.
#include <string>

namespace kivo::text {

struct LocalizedString {
  std::string table;
  std::string key;

  bool IsEmpty() const { return table.empty() && key.empty(); }
  friend bool operator==(const LocalizedString&, const LocalizedString&) = default;

  template <class V>
  void Fields(V& v) {
    v.Field("table", table);
    v.Field("key", key);
  }
};

}  // namespace kivo::text
