#pragma once
// The server's own request, reply and route table. Route groups see only these types, so
// httplib.h stays inside server.cpp.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::server {

struct Context;
using json = nlohmann::json;

struct Request {
  std::string method;
  std::string path;  // percent-decoded
  std::string body;
  std::vector<std::string> params;             // regex captures of the route pattern
  std::map<std::string, std::string> headers;  // names in lower case
  std::map<std::string, std::string> query;
  std::string clientId;  // set for bearer routes: the token's own client
  std::string peer;      // the socket peer's address

  std::string Header(const std::string& lowerName) const;
  std::string Query(const std::string& name, const std::string& fallback = {}) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  // Fault injection: close the connection after the headers, before the promised body
  // (AfterHeaders), or without sending a byte (NoAnswer, once the route has committed).
  enum class Drop { None, AfterHeaders, NoAnswer };
  Drop drop = Drop::None;
};

// The compact text of VALUE, byte for byte the library's dump(-1) with invalid UTF-8 replaced,
// written into one buffer (a page of rooms is tens of kilobytes of plain text).
std::string DumpJson(const json& value);

Reply Text(std::string body, int status = 200);
Reply Json(const json& value, int status = 200);
Reply Html(std::string body, int status = 200);
// A short reason as {"message": "..."}.
Reply Error(int status, std::string_view message);
Reply Redirect(const std::string& location, int status = 302);

// Bearer: a valid token is required. Guest: a guest (no token, or the client's "Bearer " with
// an empty one) is let in with an empty client id, but a token that is sent must be valid.
enum class Auth { None, Bearer, Guest };

using Handler = std::function<Reply(Context&, Request&)>;

struct Route {
  std::string method;
  std::string pattern;  // ECMAScript regex matched against the whole path
  std::regex re;
  Auth auth = Auth::None;
  // Runs in the database's care: a writing route as one transaction (Transact), a reading one
  // on one consistent state. An unmanaged route (false) calls Transact itself around its
  // writes, so that its slow work (password hashing, drawing) runs outside any transaction.
  bool locked = true;
  // Changes data: every route but GET, and the GET routes marked so.
  bool writes = false;
  // Money and score routes name what they apply ("score", "journal", ...): they honour the
  // Idempotency-Key header, run in one transaction with its verdict and enter the ledger.
  std::string ledger;
  std::string summary;
  Handler handler;
};

class Router {
 public:
  Route& Add(std::string method, std::string pattern, Auth auth, std::string summary,
             Handler handler);
  // First route (in registration order) whose method and pattern match; fills params.
  const Route* Match(const std::string& method, const std::string& path,
                     std::vector<std::string>& params) const;
  bool PathKnown(const std::string& path) const;
  const std::vector<Route>& Routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

// The one reader of JSON that comes from outside (bodies, ID tokens, notifications): nothing
// when the text is malformed or nests arrays and objects deeper than kMaxJsonDepth. The depth
// is checked before any value is built, so a hostile text never reaches a recursive copy or
// dump.
constexpr int kMaxJsonDepth = 64;
std::optional<json> ParseJson(std::string_view text);
// Reads the body as a JSON object; on failure fills `error` with a 400 and returns nothing.
std::optional<json> BodyObject(const Request& req, Reply& error);
// Typed member reads; false when the member is absent or of another type.
bool GetString(const json& obj, const char* key, std::string& out);
bool GetInt(const json& obj, const char* key, long long& out);

}  // namespace kivo::server
