#pragma once
// A scripted HTTP server on 127.0.0.1 for tests: each test sets the answer of each route and
// reads back every request it received. An answer can be held until the test releases it,
// so a slow answer costs no real time: the test releases it when its virtual clock says so.
//
//   test::ScriptedServer server;                       // listening on a free port
//   server.On("GET", "/app/loading", {.body = R"({"ads":[]})"});
//   server.On("PUT", "/app/wallet", {.status = 401, .body = R"({"message":"no"})"});
//   server.OnPrefix("GET", "/media/", {.hold = true});
//   ... send requests to server.Url("/app/loading") ...
//   server.WaitForHeld(1);  server.Release();
//   EXPECT_EQ(server.Requests()[0].Header("Authorization"), "Bearer abc");
//
// Thread-safe; the server stops in its destructor (held answers are then answered 503).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo::test {

struct RecordedRequest {
  std::string method;
  std::string path;   // as received, without the query
  std::string query;  // the text after "?", empty when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first value of a header (names compared without regard to case).
  std::optional<std::string> Header(std::string_view name) const;
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // Real seconds to wait before answering (prefer hold for anything longer than a moment).
  double delaySeconds = 0;
  // Headers go out, then the connection closes before the promised body.
  bool drop = false;
  // The answer waits until Release().
  bool hold = false;
  // The body is sent in chunks without a length, so the receiver learns its size only
  // while it arrives.
  bool chunked = false;
};

class ScriptedServer {
 public:
  struct Options {
    // Each open connection occupies a thread while kept alive: size for the parallel load.
    int threads = 64;
  };
  ScriptedServer();
  explicit ScriptedServer(Options options);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
  std::string Url(std::string_view pathAndQuery) const;

  // Routes. Method "*" matches any method. An exact path wins over prefixes, a longer
  // prefix over a shorter one; a later setting of the same route replaces the earlier one.
  // A request that matches no route is answered 404 with the body "no route".
  void On(std::string method, std::string path, ScriptedAnswer answer);
  void OnPrefix(std::string method, std::string prefix, ScriptedAnswer answer);

  // Held answers: how many wait now, a real-time wait until at least n wait, and the release
  // of every waiting answer (or of those whose path starts with pathPrefix).
  size_t HeldCount() const;
  bool WaitForHeld(size_t n, double maxRealSeconds = 5) const;
  void Release(std::string_view pathPrefix = {});

  // Every request received, in order of arrival (recorded before any hold or delay).
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
  size_t RequestCount() const;
  bool WaitForRequests(size_t n, double maxRealSeconds = 5) const;
  void ClearRequests();

  // Stops listening and ends every connection; the destructor calls it.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kivo::test
