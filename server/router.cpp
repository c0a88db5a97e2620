/*
 * Matches requests to handlers, reads JSON bodies and builds the replies. Routes are added at
 * start and kept in a vector; Match walks it in order, so an earlier pattern wins over a later one
 * that fits the same path. Handlers read their input through BodyObject and the typed getters,
 * which report failure by return value instead of throwing. JSON replies, errors included, pass
 * through DumpJson, which writes common values itself and leaves the rest to the library.
 */
#include "server/router.h"

#include <charconv>

namespace kivo::server {

namespace {

// The library's own text of a value that the fast path leaves to it.
void DumpByLibrary(const json& value, std::string& out) {
  // The replace handler matters: with the default one, dump throws on invalid UTF-8.
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Plain text (printable ASCII without quote or backslash) is copied as it is; anything else,
// escapes and UTF-8 (valid or not) included, takes the library's exact rules.
void DumpString(const std::string& text, std::string& out) {
  // Read as unsigned so that UTF-8 bytes compare as 0x80 and above, not as negative values. The
  // whole text is checked before anything is appended, so the fallback never follows a
  // half-written string.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      DumpByLibrary(json(text), out);
      return;
    }
  }
  out += '"';
  out += text;
  out += '"';
}

// Appends to one shared buffer and recurses once per nesting level. ParseJson limits the depth of
// outside values; values built by handlers are as deep as the handler makes them.
void DumpValue(const json& value, std::string& out) {
  switch (value.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        DumpString(key, out);
        out += ':';
        DumpValue(member, out);
      }
      out += '}';
      return;
    }
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json& item : value) {
        if (!first) out += ',';
        first = false;
        DumpValue(item, out);
      }
      out += ']';
      return;
    }
    case json::value_t::string:
      DumpString(value.get_ref<const std::string&>(), out);
      return;
    case json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case json::value_t::null:
      out += "null";
      return;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // The longest texts, -9223372036854775808 and 18446744073709551615, have 20 characters.
      // to_chars writes no terminator, hence the append up to its end pointer.
      char digits[24];
      auto end = value.is_number_unsigned()
                     ? std::to_chars(digits, digits + sizeof digits, value.get<uint64_t>()).ptr
                     : std::to_chars(digits, digits + sizeof digits, value.get<int64_t>()).ptr;
      out.append(digits, end);
      return;
    }
    default:  // floating point, binary, discarded
      DumpByLibrary(value, out);
  }
}

}  // namespace

std::string DumpJson(const json& value) {
  std::string out;
  out.reserve(4096);
  DumpValue(value, out);
  return out;
}

// The name must already be in lower case, as nothing is converted here. An absent header and an
// empty one both give an empty text.
std::string Request::Header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

std::string Request::Query(const std::string& name, const std::string& fallback) const {
  auto it = query.find(name);
  return it == query.end() ? fallback : it->second;
}

Reply Text(std::string body, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Reply Json(const json& value, int status) {
  Reply r;
  r.status = status;
  r.body = DumpJson(value);
  r.contentType = "application/json";
  return r;
}

Reply Html(std::string body, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.contentType = "text/html; charset=utf-8";
  return r;
}

Reply Error(int status, std::string_view message) {
  return Json(json{{"message", std::string(message)}}, status);
}

Reply Redirect(const std::string& location, int status) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Location", location);
  r.body = "Redirecting to " + location;
  return r;
}

// The returned reference is meant for settings chained at once: the next Add may move the vector's
// elements and leave it dangling.
Route& Router::Add(std::string method, std::string pattern, Auth auth, std::string summary,
                   Handler handler) {
  Route route;
  // Must be built before pattern is moved away below. For the same reason writes is derived from
  // route.method, not from method.
  route.re = std::regex(pattern, std::regex::ECMAScript | std::regex::optimize);
  route.method = std::move(method);
  route.pattern = std::move(pattern);
  route.auth = auth;
  route.writes = route.method != "GET";
  route.summary = std::move(summary);
  route.handler = std::move(handler);
  routes_.push_back(std::move(route));
  return routes_.back();
}

// The pattern must cover the whole path. m[0] is the full match, so params[0] is the first group;
// params is left alone when nothing matches.
const Route* Router::Match(const std::string& method, const std::string& path,
                           std::vector<std::string>& params) const {
  for (const Route& route : routes_) {
    if (route.method != method) continue;
    std::smatch m;
    if (!std::regex_match(path, m, route.re)) continue;
    params.clear();
    for (size_t i = 1; i < m.size(); ++i) params.push_back(m[i].str());
    return &route;
  }
  return nullptr;
}

// Ignores the method, so a caller can tell an unknown path from a known one asked with the wrong
// method.
bool Router::PathKnown(const std::string& path) const {
  for (const Route& route : routes_) {
    if (std::regex_match(path, route.re)) return true;
  }
  return false;
}

namespace {

// Counts nesting only; a member or value deeper than the limit stops the scan at once.
class DepthCheck : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Arrays and objects share the counter. The 64th open level passes; the 65th returns false,
  // which ends the scan.
  bool start_object(std::size_t) override { return ++depth_ <= kMaxJsonDepth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_ >= 0; }
  bool start_array(std::size_t) override { return ++depth_ <= kMaxJsonDepth; }
  bool end_array() override { return --depth_ >= 0; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  int depth_ = 0;
};

}  // namespace

// Two passes over the text: the scan builds no value, and the tree is built only once the depth is
// known to be within the limit. Text after the value and comments are both refused.
std::optional<json> ParseJson(std::string_view text) {
  DepthCheck check;
  if (!json::sax_parse(text, &check, json::input_format_t::json, true, false)) return std::nullopt;
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<json> BodyObject(const Request& req, Reply& error) {
  if (req.body.empty()) {
    error = Error(400, "Empty body: a JSON object is expected");
    return std::nullopt;
  }
  auto parsed = ParseJson(req.body);
  if (!parsed) {
    error = Error(400, "Malformed JSON body");
    return std::nullopt;
  }
  json& value = *parsed;
  if (!value.is_object()) {
    error = Error(400, "The body must be a JSON object");
    return std::nullopt;
  }
  return value;
}

// Leaves out untouched on failure, so a caller's default survives.
bool GetString(const json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A number written with a fraction, such as 5.0, is a float to the library and is refused.
bool GetInt(const json& obj, const char* key, long long& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return false;
  out = it->get<long long>();
  return true;
}

}  // namespace kivo::server
