#pragma once
// The development backend as an object: tests start it in-process on port 0, main() runs it
// until a signal arrives.
#include <memory>
#include <string>

#include "server/context.h"

namespace kivo::server {

class Server {
 public:
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the database, loads or creates the settings, seeds when asked, binds and starts
  // serving on a thread of its own. Returns false with a reason on failure.
  bool Start(std::string* error = nullptr);
  // Everything Start does short of the socket: the database, settings, tables, routes and
  // seed. Handle() then answers requests in-process (the fuzz target).
  bool Prepare(std::string* error = nullptr);
  int Port() const { return port_; }
  std::string BaseUrl() const;
  void Stop();
  Context& Ctx() { return *ctx_; }

 private:
  struct Impl;
  std::unique_ptr<Context> ctx_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  bool prepared_ = false;
};

// Answers one request without sockets: the development gate, fault rules, routing, bearer
// checks and the route's handler. The HTTP layer and the fuzz target both call it.
Reply Handle(Context& ctx, Request& req);

// Re-seeds the content (keeps settings); used by --seed, /dev/reset and tests.
void Seed(Context& ctx);
bool HasContent(Context& ctx);
void WipeData(Context& ctx);

}  // namespace kivo::server
