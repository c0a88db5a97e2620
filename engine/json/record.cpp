/*
 * Supplies the non-template half of record reading and writing, which the header's templates call
 * for member lookup, number parsing, error text and the final dump. A read starts in Parse, which
 * yields a JSON tree or a reason; the templates then walk the tree, linking a Path node per level.
 * Problems collect in the Context, so one read can report several, and JoinErrors makes one
 * message of them.
 */
#include "engine/json/record.h"

#include <cstdlib>

#include "engine/runtime/json_names.h"

namespace kivo::jsondetail {

std::string PathText(const Path* path) {
  // Nodes link child to parent, so they are gathered leaf first and printed in reverse, as in
  // rooms[2].product.id. A null path, the top level, gives empty text.
  std::vector<const Path*> chain;
  for (const Path* p = path; p; p = p->parent) chain.push_back(p);
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Path* p = *it;
    if (p->index >= 0) {
      text += '[' + std::to_string(p->index) + ']';
    } else {
      if (!text.empty()) text += '.';
      text += p->name;
    }
  }
  return text;
}

bool Context::Wrong(const Path* path, const char* expected, const nlohmann::json& found) {
  // Lenient mode records nothing; the false result still tells the caller that the value did not
  // match.
  if (opt.strict) {
    std::string message = std::string("expected ") + expected + ", found " + JsonTypeName(found);
    if (path) message = "field \"" + PathText(path) + "\": " + message;
    errors.push_back(std::move(message));
  }
  return false;
}

void Context::Unknown(const Path* path, std::string_view member) {
  std::string name = PathText(path);
  if (!name.empty()) name += '.';
  name += member;
  errors.push_back("unknown member \"" + name + "\"");
}

namespace {
char Lower(char c) {
  // ASCII letters only, whatever the locale; other bytes must match exactly.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name) {
  auto exact = object.find(name);
  if (exact != object.end()) return &*exact;
  // nlohmann::json iterates in key order, not text order: with "ID" and "Id" present, a search for
  // "id" gives "ID".
  for (auto it = object.begin(); it != object.end(); ++it)
    if (SameNameIgnoringCase(it.key(), name)) return &*it;
  return nullptr;
}

bool ParseInt(std::string_view text, long long& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  // from_chars takes no leading plus, hence the skip above. It stops at the first foreign
  // character, so "12a" fails here although out already holds 12.
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && begin != end;
}

bool ParseDouble(std::string_view text, double& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  // from_chars also accepts "inf" and "nan", which JSON numbers cannot express.
  return ec == std::errc() && ptr == end && begin != end && std::isfinite(out);
}

double FloatForWriting(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buf[32];
  // Writes the shortest digits that restore the float: 0.1f gives "0.1", read back as the double
  // 0.1, where plain widening would print 0.10000000149011612.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return static_cast<double>(value);
  double d = 0;
  std::from_chars(buf, ptr, d);
  return d;
}

bool Parse(std::string_view text, nlohmann::json& out, std::string& error, bool& null) {
  null = false;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    null = true;
    error = "empty text";
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The library's message quotes the last bytes it read, which may be part of a secret
    // whose member name is not in the quote: keep only where and what went wrong.
    std::string message = e.what();
    if (auto tag = message.find("] "); tag != std::string::npos) message.erase(0, tag + 2);
    if (auto quote = message.find("; last read"); quote != std::string::npos) message.erase(quote);
    error = "not JSON: " + message;
    return false;
  }
  if (out.is_null()) {
    null = true;
    error = "JSON null";
    return false;
  }
  return true;
}

std::string Dump(const nlohmann::ordered_json& j) {
  // Replace rather than throw on text that is not valid UTF-8.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JoinErrors(const std::vector<std::string>& errors) {
  std::string text;
  for (const std::string& e : errors) {
    if (!text.empty()) text += "; ";
    text += e;
  }
  return text;
}

}  // namespace kivo::jsondetail
