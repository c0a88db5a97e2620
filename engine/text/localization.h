#pragma once
// The localisation service: string tables per locale, the selected locale and a change
// notification. Locale files are JSON, one per locale (assets/locales/en.json ...):
//
//   {"locale": {"code": "EN", "name": "English", "rightToLeft": false},
//    "tables": {"Common": {"ok": "OK", "cancel": "Cancel"}}}
//
// Several files may give tables of the same locale ("en.json", "auth.en.json"): their tables
// merge, so each screen group keeps its texts in files of its own.
// Locale codes are compared in upper case. Everything runs on the main thread: listeners are
// called from SelectLocale, before it returns, in the order they subscribed.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/localized_string.h"

namespace kivo::text {

struct Locale {
  std::string code;  // "EN", "FR", "AR"
  std::string name;  // display name, also what the language choice is stored as
  bool rightToLeft = false;
  friend bool operator==(const Locale& a, const Locale& b) { return a.code == b.code; }
};

class Localization {
 public:
  using Listener = std::function<void(const Locale&)>;
  static constexpr std::string_view kFallbackCode = "EN";

  // Loads every *.json of the folder (KIVO_ASSETS_DIR/locales by default). A file that
  // cannot be read or is not a locale file is skipped with an error line. False when no
  // locale could be loaded. The first load selects the fallback locale (or the first found).
  bool LoadDirectory(const std::string& dir);
  bool LoadDefault();
  // Adds one locale from the text of a locale file; "source" names it in error lines.
  bool LoadLocaleText(std::string_view json, std::string_view source);

  const std::vector<Locale>& Locales() const { return locales_; }
  const Locale* FindLocale(std::string_view code) const;  // case-insensitive
  const Locale* FindLocaleByName(std::string_view name) const;

  // The selected locale, or null before anything was loaded.
  const Locale* Selected() const;
  std::string SelectedCode() const;  // "" before anything was loaded
  // Selects a loaded locale; listeners hear of it when it differs from the current one.
  // An unknown code logs a warning, changes nothing and returns false.
  bool SelectLocale(std::string_view code);

  // The entry in the selected locale, or absent; no log.
  std::optional<std::string> Find(std::string_view table, std::string_view key) const;
  std::optional<std::string> Find(const LocalizedString& ref) const {
    return Find(ref.table, ref.key);
  }
  bool HasTable(std::string_view table) const;  // in the selected locale
  // The entry in the selected locale; a missing one falls back to the fallback locale, then
  // to the key itself, so a gap shows on screen and is logged once per locale and entry.
  std::string Get(std::string_view table, std::string_view key) const;
  std::string Get(const LocalizedString& ref) const { return Get(ref.table, ref.key); }

  // Listener ids are never reused. Unsubscribing from inside a listener is safe; a listener
  // added during a notification first hears the next change.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

  // The service of this run, loaded from the shipped locale folder on first use.
  static Localization& Shared();

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  struct LocaleData {
    std::map<std::string, Table, std::less<>> tables;
  };
  const LocaleData* DataFor(std::string_view code) const;

  std::vector<Locale> locales_;
  std::map<std::string, LocaleData, std::less<>> data_;  // by code
  std::string selected_;
  bool chosen_ = false;  // SelectLocale was called
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
  mutable std::set<std::string, std::less<>> reportedMissing_;
};

// Unsubscribes when it goes, so a component cannot outlive its subscription.
class LocaleSubscription {
 public:
  LocaleSubscription() = default;
  LocaleSubscription(Localization& service, Localization::Listener listener)
      : service_(&service), id_(service.Subscribe(std::move(listener))) {}
  ~LocaleSubscription() { Reset(); }
  LocaleSubscription(LocaleSubscription&& other) noexcept
      : service_(other.service_), id_(other.id_) {
    other.service_ = nullptr;
  }
  LocaleSubscription& operator=(LocaleSubscription&& other) noexcept {
    if (this != &other) {
      Reset();
      service_ = other.service_;
      id_ = other.id_;
      other.service_ = nullptr;
    }
    return *this;
  }
  LocaleSubscription(const LocaleSubscription&) = delete;
  LocaleSubscription& operator=(const LocaleSubscription&) = delete;
  void Reset() {
    if (service_) service_->Unsubscribe(id_);
    service_ = nullptr;
  }

 private:
  Localization* service_ = nullptr;
  int id_ = 0;
};

}  // namespace kivo::text
