/*
 * Loads locale files in JSON, merges their text tables by locale code, and looks texts up in the
 * selected locale. Loading runs from folder to file to merged tables, and picks a provisional
 * locale until SelectLocale makes a choice that later loads leave alone. Locale codes are stored
 * in upper case, and both the locale list and the text data rely on that form. Get falls back from
 * the selected locale to the fallback one and then to the key itself, so a caller has something to
 * show even when nothing was loaded.
 */
#include "engine/text/localization.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/runtime/log.h"

namespace kivo::text {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast matters: toupper is undefined for a negative char, which a byte of 0x80 or more can
  // be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool Localization::LoadDefault() {
  return LoadDirectory(std::string(KIVO_ASSETS_DIR) + "/locales");
}

bool Localization::LoadDirectory(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  if (ec) {
    log::Error("Locale folder cannot be read: " + dir);
    return false;
  }
  // Directory order is unspecified; sorting settles which file wins when two define the same
  // entry: b.json loads after a.json and overrides it.
  std::sort(files.begin(), files.end());
  bool any = false;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
      log::Error("Locale file cannot be read: " + path.string());
      continue;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The call stands left of || so that it runs even when any is already true; swapped, loading
    // would stop at the first good file.
    any = LoadLocaleText(buffer.str(), path.string()) || any;
  }
  if (!any) log::Error("No locale found in " + dir);
  return any;
}

bool Localization::LoadLocaleText(std::string_view json, std::string_view source) {
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Error("Locale file is not JSON: " + std::string(source));
    return false;
  }
  const auto meta = doc.find("locale");
  if (meta == doc.end() || !meta->is_object() || !meta->contains("code") ||
      !(*meta)["code"].is_string() || (*meta)["code"].get<std::string>().empty()) {
    log::Error("Locale file has no locale code: " + std::string(source));
    return false;
  }
  Locale locale;
  locale.code = Upper((*meta)["code"].get<std::string>());
  locale.name = meta->value("name", locale.code);
  locale.rightToLeft = meta->value("rightToLeft", false);

  LocaleData data;
  if (const auto tables = doc.find("tables"); tables != doc.end() && tables->is_object()) {
    for (const auto& [tableName, entries] : tables->items()) {
      if (!entries.is_object()) {
        log::Warning("Locale " + locale.code + ": table " + tableName +
                     " is not an object, skipped");
        continue;
      }
      Table& table = data.tables[tableName];
      for (const auto& [key, value] : entries.items()) {
        if (value.is_string()) {
          table[key] = value.get<std::string>();
        } else {
          log::Warning("Locale " + locale.code + ": entry " + tableName + "/" + key +
                       " is not a text, skipped");
        }
      }
    }
  }

  if (auto it = std::find(locales_.begin(), locales_.end(), locale); it != locales_.end()) {
    *it = locale;
  } else {
    locales_.push_back(locale);
  }
  // Several files may carry tables of one locale (one file per screen group): they merge.
  auto& merged = data_[locale.code];
  // If one file gives table "menu" the keys a and b, and a later one gives b and c, the result
  // holds a, c and the later b.
  for (auto& [tableName, table] : data.tables)
    for (auto& [key, value] : table) merged.tables[tableName][key] = std::move(value);
  // Until a locale is chosen, the fallback one is selected as soon as it is loaded.
  if (!chosen_) {
    if (FindLocale(kFallbackCode)) {
      selected_ = std::string(kFallbackCode);
    } else if (selected_.empty()) {
      selected_ = locale.code;
    }
  }
  return true;
}

// Matches codes in any letter case. The pointer refers into locales_, so don't keep it across a
// load, which may add to that list.
const Locale* Localization::FindLocale(std::string_view code) const {
  const std::string wanted = Upper(code);
  for (const auto& locale : locales_) {
    if (locale.code == wanted) return &locale;
  }
  return nullptr;
}

const Locale* Localization::FindLocaleByName(std::string_view name) const {
  for (const auto& locale : locales_) {
    if (locale.name == name) return &locale;
  }
  return nullptr;
}

const Locale* Localization::Selected() const {
  return FindLocale(selected_);
}

std::string Localization::SelectedCode() const {
  return selected_;
}

bool Localization::SelectLocale(std::string_view code) {
  const Locale* locale = FindLocale(code);
  if (!locale) {
    log::Warning("Unknown locale: " + std::string(code));
    return false;
  }
  // Set before the early return: choosing the locale that is already selected notifies nobody, yet
  // still stops a later load from switching to the fallback.
  chosen_ = true;
  if (locale->code == selected_) return true;
  selected_ = locale->code;
  const Locale current = *locale;
  // Ids taken first: a listener may unsubscribe itself or others, or subscribe new ones.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& [id, fn] : listeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const auto& l) { return l.first == id; });
    // An earlier listener removed this one. A listener added during the loop has no id in the list
    // and first hears of the next change.
    if (it == listeners_.end()) continue;
    Listener fn = it->second;  // a copy: the vector may change while it runs
    fn(current);
  }
  return true;
}

// Looks the code up as given, without the upper-casing FindLocale does, so callers must pass the
// stored form.
const Localization::LocaleData* Localization::DataFor(std::string_view code) const {
  auto it = data_.find(code);
  return it == data_.end() ? nullptr : &it->second;
}

std::optional<std::string> Localization::Find(std::string_view table, std::string_view key) const {
  const LocaleData* data = DataFor(selected_);
  if (!data) return std::nullopt;
  auto t = data->tables.find(table);
  if (t == data->tables.end()) return std::nullopt;
  auto e = t->second.find(key);
  if (e == t->second.end()) return std::nullopt;
  return e->second;
}

// Asks the selected locale alone: it can be false for a table whose texts Get still finds in the
// fallback locale.
bool Localization::HasTable(std::string_view table) const {
  const LocaleData* data = DataFor(selected_);
  return data && data->tables.find(table) != data->tables.end();
}

std::string Localization::Get(std::string_view table, std::string_view key) const {
  if (auto text = Find(table, key)) return *std::move(text);

  std::string entry = std::string(table) + "/" + std::string(key);
  // The insert succeeds once per locale and entry, so a label that asks for the same missing text
  // repeatedly logs one warning, and another after a switch to a second locale that lacks it too.
  if (reportedMissing_.insert(selected_ + ":" + entry).second) {
    log::Warning("Missing localised text " + entry + " in locale " +
                 (selected_.empty() ? "(none)" : selected_));
  }
  if (const LocaleData* fallback = DataFor(kFallbackCode)) {
    if (auto t = fallback->tables.find(table); t != fallback->tables.end()) {
      if (auto e = t->second.find(key); e != t->second.end()) return e->second;
    }
  }
  return std::string(key);
}

int Localization::Subscribe(Listener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Localization::Unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

Localization& Localization::Shared() {
  // The first call loads the files. A failed load is logged but not reported to the caller, who
  // gets an empty service.
  static Localization service = [] {
    Localization loaded;
    loaded.LoadDefault();
    return loaded;
  }();
  return service;
}

}  // namespace kivo::text
