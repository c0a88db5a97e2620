// kivo-server's request handling below the HTTP library, on one seeded in-memory database.
// The input is one request: a first line "METHOD PATH[?QUERY]", header lines "Name: value",
// an empty line, then the body. Every answer must be an HTTP status below 500 or an injected
// fault; a crash, a hang or a sanitizer report is a finding.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "server/server.h"

namespace {

kivo::server::Context& SeededContext() {
  static std::unique_ptr<kivo::server::Server> server = [] {
    kivo::server::Options options;
    options.seed = true;
    options.fastHash = true;
    options.dev = true;
    options.quiet = true;
    options.threads = 1;
    auto s = std::make_unique<kivo::server::Server>(options);
    std::string error;
    if (!s->Prepare(&error)) std::abort();
    return s;
  }();
  return server->Ctx();
}

std::string_view Line(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kivo::server::Context& ctx = SeededContext();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view first = Line(text);
  kivo::server::Request req;
  size_t space = first.find(' ');
  req.method = std::string(first.substr(0, space));
  std::string target(space == std::string_view::npos ? std::string_view()
                                                     : first.substr(space + 1));
  size_t q = target.find('?');
  req.path = target.substr(0, q);
  if (q != std::string::npos) {
    std::string_view query = std::string_view(target).substr(q + 1);
    while (!query.empty()) {
      size_t amp = query.find('&');
      std::string_view pair = query.substr(0, amp);
      size_t eq = pair.find('=');
      req.query.emplace(std::string(pair.substr(0, eq)),
                        eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
      query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    }
  }
  for (std::string_view line = Line(text); !line.empty(); line = Line(text)) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    req.headers[name] = std::string(value);
  }
  req.body = std::string(text);
  req.peer = "127.0.0.1";
  // Fault rules and the clock would make later inputs depend on earlier ones; the fuzz run
  // keeps them out, as it keeps out a wipe of the seed.
  if (req.path.rfind("/dev/", 0) == 0 && req.path != "/dev/routes" && req.path != "/dev/mailbox" &&
      req.path != "/dev/settings")
    return 0;
  // Every input starts from the seed: its changes are rolled back, so a corpus replays the
  // same way in any order. The lease keeps the savepoint and the request on one connection.
  kivo::server::Db::Lease lease(ctx.db);
  ctx.db.Exec("SAVEPOINT fuzz_input");
  kivo::server::Reply reply = kivo::server::Handle(ctx, req);
  ctx.db.Exec("ROLLBACK TO fuzz_input");
  ctx.db.Exec("RELEASE fuzz_input");
  if (reply.status >= 500) std::abort();
  return 0;
}
