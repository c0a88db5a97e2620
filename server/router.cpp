#include "server/router.h"

namespace kivo::server {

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
  r.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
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

Route& Router::Add(std::string method, std::string pattern, Auth auth, std::string summary,
                   Handler handler) {
  Route route;
  route.re = std::regex(pattern, std::regex::ECMAScript | std::regex::optimize);
  route.method = std::move(method);
  route.pattern = std::move(pattern);
  route.auth = auth;
  route.summary = std::move(summary);
  route.handler = std::move(handler);
  routes_.push_back(std::move(route));
  return routes_.back();
}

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

bool Router::PathKnown(const std::string& path) const {
  for (const Route& route : routes_) {
    if (std::regex_match(path, route.re)) return true;
  }
  return false;
}

std::optional<json> BodyObject(const Request& req, Reply& error) {
  if (req.body.empty()) {
    error = Error(400, "Empty body: a JSON object is expected");
    return std::nullopt;
  }
  json value = json::parse(req.body, nullptr, false);
  if (value.is_discarded()) {
    error = Error(400, "Malformed JSON body");
    return std::nullopt;
  }
  if (!value.is_object()) {
    error = Error(400, "The body must be a JSON object");
    return std::nullopt;
  }
  return value;
}

bool GetString(const json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool GetInt(const json& obj, const char* key, long long& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return false;
  out = it->get<long long>();
  return true;
}

}  // namespace kivo::server
