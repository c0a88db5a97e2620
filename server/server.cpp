#include "server/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/runtime/log.h"
#include "server/connections.h"
#include "server/idempotency.h"
#include "server/pictures.h"

namespace kivo::server {

namespace {

// Debian's build listens with a backlog of 5; the listening socket is re-listened with a
// backlog that holds a burst of hundreds of picture downloads.
constexpr int kListenBacklog = 1024;
constexpr size_t kMaxBody = 1 << 20;

class HttpServer : public httplib::Server {
 public:
  int Socket() const { return static_cast<int>(svr_sock_.load()); }
  // Closes the listening socket: the accept loop ends, and every connection loop ends after
  // its current request.
  void Halt() {
    socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) {
      ::shutdown(sock, SHUT_RDWR);
      ::close(sock);
    }
  }
};

// The library keeps its per-connection loop private and accepts connections without a hook.
// The accept loop is therefore this server's own (it bounds each peer's connections and
// watches each request's time), and it hands every admitted connection to the library's loop,
// reached through an explicit instantiation, which may name private members.
template <auto Member, typename Tag>
struct Expose {
  friend constexpr auto Exposed(Tag) { return Member; }
};
struct ConnectionLoop {
  friend constexpr auto Exposed(ConnectionLoop);
};
template struct Expose<&httplib::Server::process_and_close_socket, ConnectionLoop>;

std::string PeerAddress(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  else if (addr.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  return text;
}

// /health and the development routes are never faulted.
bool NeverFaulted(const std::string& path) {
  return path == "/health" || path.rfind("/dev/", 0) == 0;
}

// 127.0.0.0/8, ::1 and the IPv4-mapped form of 127.0.0.0/8; names are not addresses.
bool LoopbackAddress(const std::string& addr) {
  in_addr v4{};
  if (inet_pton(AF_INET, addr.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, addr.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

// The Host header names a loopback address (any port); an absent Host is left to the peer check.
bool LoopbackHost(const std::string& host) {
  if (host.empty()) return true;
  std::string name = host;
  if (name.front() == '[') {
    size_t close = name.find(']');
    name = close == std::string::npos ? std::string() : name.substr(1, close - 1);
  } else if (size_t colon = name.rfind(':'); colon != std::string::npos) {
    name = name.substr(0, colon);
  }
  name = Lower(name);
  return name == "localhost" || LoopbackAddress(name);
}

// Form fields of an url-encoded body, as the query map holds them.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

void ParseForm(std::string_view body, std::map<std::string, std::string>& into) {
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    size_t eq = pair.find('=');
    if (!pair.empty())
      into.emplace(Unescape(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : Unescape(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
}

}  // namespace

struct Server::Impl {
  explicit Impl(const Options& o)
      : gate(o.maxPeerConnections, o.requestSeconds, o.idleSeconds),
        pool(static_cast<size_t>(o.threads > 0 ? o.threads : 512)) {}
  HttpServer http;
  ConnectionGate gate;
  httplib::ThreadPool pool;
  std::atomic<bool> stopping{false};
  std::thread thread;
  void AcceptLoop(const Options& options);
};

void Server::Impl::AcceptLoop(const Options& options) {
  timeval readTimeout{options.requestSeconds, 0};
  timeval writeTimeout{CPPHTTPLIB_WRITE_TIMEOUT_SECOND, 0};
  while (!stopping) {
    int listening = http.Socket();
    if (listening < 0) break;
    pollfd ready{listening, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    int sock = ::accept4(listening, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_CLOEXEC);
    if (sock < 0) {
      // Out of descriptors: give the workers a moment to close some.
      if (errno == EMFILE || errno == ENFILE)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    std::string peer = PeerAddress(addr);
    if (!gate.Admit(peer)) {
      ::close(sock);
      continue;
    }
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof readTimeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &writeTimeout, sizeof writeTimeout);
    pool.enqueue([this, sock, peer] {
      ConnectionGate::Connection* connection = gate.Open(sock);
      ConnectionGate::Current() = connection;
      (http.*Exposed(ConnectionLoop{}))(sock);
      ConnectionGate::Current() = nullptr;
      gate.Close(connection);
      gate.Leave(peer);
    });
  }
}

Server::Server(Options options) : ctx_(std::make_unique<Context>(std::move(options))) {}

Server::~Server() {
  Stop();
}

std::string Server::BaseUrl() const {
  return "http://" + ctx_->options.host + ":" + std::to_string(port_);
}

static Reply Dispatch(Context& ctx, Request& req);

Reply Handle(Context& ctx, Request& req) {
  // Development routes, present and to come, exist only in development mode, and there only
  // for a loopback peer that names a loopback host and is not a web page (no Origin).
  if (req.path.rfind("/dev/", 0) == 0) {
    if (!ctx.options.dev) return Error(404, "Not found");
    if (!LoopbackAddress(req.peer) || !LoopbackHost(req.Header("host")) ||
        req.headers.count("origin"))
      return Error(403, "Development routes answer local programs only");
  }

  std::optional<FaultRule> fault;
  if (!NeverFaulted(req.path)) fault = ctx.faults.Take(req.method, req.path);
  if (fault && fault->delayMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
  // Fail-before rules act instead of the route; an apply-then-drop rule acts after it.
  bool dropAfter = fault && fault->applyThenDrop;
  if (fault && !dropAfter && fault->drop) {
    Reply reply;
    reply.drop = Reply::Drop::AfterHeaders;
    return reply;
  }
  if (fault && !dropAfter && fault->status > 0)
    return fault->body.empty() ? Error(fault->status, "Injected fault")
                               : Text(fault->body, fault->status);
  Reply reply = Dispatch(ctx, req);
  if (dropAfter) reply.drop = Reply::Drop::NoAnswer;
  return reply;
}

// Finds the route, checks the bearer and runs the handler.
static Reply Dispatch(Context& ctx, Request& req) {
  const Route* route = ctx.router.Match(req.method, req.path, req.params);
  if (!route)
    return ctx.router.PathKnown(req.path) ? Error(405, "Method not allowed")
                                          : Error(404, "Not found");
  try {
    bool writes = route->writes || !route->ledger.empty();
    // One pooled connection serves the request's reads, its session check included (a reading
    // route reads one consistent state); its writes go through Transact.
    std::optional<Db::Lease> lease;
    if (route->locked) lease.emplace(ctx.db, !writes);
    if (route->auth != Auth::None) {
      std::string auth = req.Header("authorization");
      std::string token = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
      auto client = SessionClient(ctx, token);
      if (route->auth == Auth::Guest && token.empty()) {
        req.clientId.clear();
      } else if (client) {
        req.clientId = *client;
      } else {
        return Error(401, "Unauthorized: missing, expired or replaced bearer token");
      }
    }
    if (!route->locked) return route->handler(ctx, req);
    if (writes) {
      // One transaction at a time also makes a repeat that arrives while its first request
      // applies wait for the first one's verdict.
      return Transact(ctx, [&] {
        return route->ledger.empty() ? route->handler(ctx, req) : RunOnce(ctx, *route, req);
      });
    }
    return route->handler(ctx, req);
  } catch (const std::exception& e) {
    log::Error(LogSafe("kivo-server: handler failed on " + req.path + ": " + e.what()));
    return Error(500, "Internal error");
  }
}

namespace {

void Respond(const Reply& reply, httplib::Response& hres) {
  if (reply.drop == Reply::Drop::NoAnswer) {
    // Nothing goes out: the socket is shut down before the library writes the answer.
    if (ConnectionGate::Connection* connection = ConnectionGate::Current();
        connection && connection->watch >= 0)
      ::shutdown(connection->watch, SHUT_RDWR);
    hres.status = 200;
    return;
  }
  if (reply.drop == Reply::Drop::AfterHeaders) {
    // Headers go out, then the connection closes before the promised body.
    hres.status = 200;
    hres.set_content_provider(64, "text/plain",
                              [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }
  hres.status = reply.status;
  for (const auto& [name, value] : reply.headers) hres.set_header(name, value);
  hres.set_content(reply.body, reply.contentType);
}

Request FromHttp(const httplib::Request& hreq) {
  Request req;
  req.method = hreq.method;
  req.path = hreq.path;
  req.peer = hreq.remote_addr;
  for (const auto& [name, value] : hreq.headers) req.headers[Lower(name)] = value;
  for (const auto& [name, value] : hreq.params) req.query.emplace(name, value);
  return req;
}

// Reads the body through the library's reader, whatever its framing (length, chunked,
// compressed), and stops at kMaxBody: nothing past the limit is ever buffered.
// False when the body is over the limit (the library refuses a Content-Length over it before
// reading) or could not be read whole.
bool ReadBody(const httplib::ContentReader& reader, std::string& body) {
  return reader([&](const char* data, size_t length) {
    if (body.size() + length > kMaxBody) return false;
    body.append(data, length);
    return true;
  });
}

}  // namespace

bool Server::Prepare(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (prepared_) return true;
  if (sodium_init() < 0) return fail("libsodium failed to initialise");
  Context& ctx = *ctx_;
  if (!ctx.db.Ok())
    return fail("cannot open database " + ctx.options.db + ": " + ctx.db.LastError());
  if (!ctx.InitSchema()) return fail("cannot create the schema: " + ctx.db.LastError());
  if (!ctx.LoadOrCreateSettings()) return fail("cannot store the settings: " + ctx.db.LastError());
  if (!ctx.LoadTables(error)) return false;

  RegisterAccounts(ctx.router);
  RegisterCatalogue(ctx.router);
  RegisterGames(ctx.router);
  RegisterWallet(ctx.router);
  RegisterRewards(ctx.router);
  RegisterDailyRewards(ctx.router);
  RegisterProfile(ctx.router);
  RegisterGateway(ctx.router);
  RegisterIdp(ctx.router);
  RegisterDev(ctx.router, ctx.options.dev);

  ctx.publicUrl = ctx.options.publicUrl.empty() ? BaseUrl() : ctx.options.publicUrl;
  while (!ctx.publicUrl.empty() && ctx.publicUrl.back() == '/') ctx.publicUrl.pop_back();
  if (ctx.options.seed && !HasContent(ctx)) {
    Reply seeded = Transact(ctx, [&] {
      Seed(ctx);
      return Reply{};
    });
    if (seeded.status >= 500) return fail("cannot seed the database: " + ctx.db.LastError());
  }
  prepared_ = true;
  return true;
}

bool Server::Start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!Prepare(error)) return false;
  Context& ctx = *ctx_;

  impl_ = std::make_unique<Impl>(ctx.options);
  HttpServer& http = impl_->http;
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
  // An idle connection holds a worker thread: it closes after a short wait.
  http.set_keep_alive_timeout(ctx.options.idleSeconds);
  http.set_read_timeout(ctx.options.requestSeconds, 0);
  http.set_payload_max_length(kMaxBody);
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413)
      res.set_content(R"({"message":"Body over 1 MiB refused"})", "application/json");
    else if (res.body.empty())
      res.set_content(R"({"message":"Bad request"})", "application/json");
  });
  http.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(R"({"message":"Internal error"})", "application/json");
      });
  Context* ctxp = &ctx;
  auto handler = [ctxp](const httplib::Request& hreq, httplib::Response& hres) {
    Request req = FromHttp(hreq);
    Respond(Handle(*ctxp, req), hres);
  };
  auto withBody = [ctxp](const httplib::Request& hreq, httplib::Response& hres,
                         const httplib::ContentReader& reader) {
    Request req = FromHttp(hreq);
    if (!ReadBody(reader, req.body)) {
      hres.status = 413;
      hres.set_header("Connection", "close");
      hres.set_content(R"({"message":"Body over 1 MiB refused"})", "application/json");
      return;
    }
    if (Lower(req.Header("content-type")).rfind("application/x-www-form-urlencoded", 0) == 0)
      ParseForm(req.body, req.query);
    Respond(Handle(*ctxp, req), hres);
  };
  http.Get(".*", handler);
  http.Post(".*", withBody);
  http.Put(".*", withBody);
  http.Delete(".*", withBody);
  http.Patch(".*", withBody);

  if (ctx.options.port == 0) {
    port_ = http.bind_to_any_port(ctx.options.host);
    if (port_ <= 0) return fail("cannot bind " + ctx.options.host);
  } else {
    if (!http.bind_to_port(ctx.options.host, ctx.options.port))
      return fail("cannot bind " + ctx.options.host + ":" + std::to_string(ctx.options.port));
    port_ = ctx.options.port;
  }
  ::listen(http.Socket(), kListenBacklog);

  // The addresses handed out name the port that was bound.
  if (ctx.options.publicUrl.empty()) ctx.publicUrl = BaseUrl();
  if (!ctx.options.settingsOut.empty()) {
    std::ofstream out(ctx.options.settingsOut, std::ios::trunc);
    out << ctx.SettingsJson().dump(2) << "\n";
    if (!out) return fail("cannot write " + ctx.options.settingsOut);
    ::chmod(ctx.options.settingsOut.c_str(), 0600);  // it holds the gateway key
  }
  impl_->thread = std::thread([this] { impl_->AcceptLoop(ctx_->options); });
  return true;
}

void Server::Stop() {
  if (!impl_) return;
  impl_->stopping = true;
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->http.Halt();
  impl_->gate.ShutdownAll();
  impl_->pool.shutdown();
  impl_.reset();
}

}  // namespace kivo::server
