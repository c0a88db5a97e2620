#include "server/server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/runtime/log.h"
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
};

bool IsDevPath(const std::string& path) {
  return path == "/health" || path.rfind("/dev/", 0) == 0;
}

}  // namespace

struct Server::Impl {
  HttpServer http;
  std::thread thread;
};

Server::Server(Options options) : ctx_(std::make_unique<Context>(std::move(options))) {}

Server::~Server() { Stop(); }

std::string Server::BaseUrl() const { return "http://" + ctx_->options.host + ":" + std::to_string(port_); }

static void Dispatch(Context& ctx, const httplib::Request& hreq, httplib::Response& hres) {
  Request req;
  req.method = hreq.method;
  req.path = hreq.path;
  req.body = hreq.body;
  for (const auto& [name, value] : hreq.headers) req.headers[Lower(name)] = value;
  for (const auto& [name, value] : hreq.params) req.query.emplace(name, value);

  Reply reply;
  std::optional<FaultRule> fault;
  if (!IsDevPath(req.path)) fault = ctx.faults.Take(req.method, req.path);
  if (fault && fault->delayMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));

  if (fault && (fault->drop || fault->status > 0)) {
    if (fault->drop) {
      reply.drop = true;
    } else {
      reply = fault->body.empty() ? Error(fault->status, "Injected fault") : Text(fault->body, fault->status);
    }
  } else {
    const Route* route = ctx.router.Match(req.method, req.path, req.params);
    if (!route) {
      reply = ctx.router.PathKnown(req.path) ? Error(405, "Method not allowed")
                                              : Error(404, "Not found");
    } else {
      try {
        bool allowed = true;
        if (route->auth != Auth::None) {
          std::string auth = req.Header("authorization");
          std::string token = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
          std::lock_guard lock(ctx.mutex);
          auto client = SessionClient(ctx, token);
          if (route->auth == Auth::Guest && token.empty()) {
            req.clientId.clear();
          } else if (client) {
            req.clientId = *client;
          } else {
            allowed = false;
            reply = Error(401, "Unauthorized: missing, expired or replaced bearer token");
          }
        }
        if (allowed) {
          if (route->locked) {
            std::lock_guard lock(ctx.mutex);
            reply = route->handler(ctx, req);
          } else {
            reply = route->handler(ctx, req);
          }
        }
      } catch (const std::exception& e) {
        log::Error(std::string("kivo-server: handler failed on ") + req.path + ": " + e.what());
        reply = Error(500, "Internal error");
      }
    }
  }

  if (reply.drop) {
    // Headers go out, then the connection closes before the promised body.
    hres.status = 200;
    hres.set_content_provider(
        64, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }
  hres.status = reply.status;
  for (const auto& [name, value] : reply.headers) hres.set_header(name, value);
  hres.set_content(reply.body, reply.contentType);
}

bool Server::Start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (sodium_init() < 0) return fail("libsodium failed to initialise");
  Context& ctx = *ctx_;
  if (!ctx.db.Ok()) return fail("cannot open database " + ctx.options.db + ": " + ctx.db.LastError());
  if (!ctx.InitSchema()) return fail("cannot create the schema: " + ctx.db.LastError());
  if (!ctx.LoadOrCreateSettings()) return fail("cannot store the settings: " + ctx.db.LastError());

  RegisterAccounts(ctx.router);
  RegisterCatalogue(ctx.router);
  RegisterGames(ctx.router);
  RegisterWallet(ctx.router);
  RegisterRewards(ctx.router);
  RegisterProfile(ctx.router);
  RegisterGateway(ctx.router);
  RegisterIdp(ctx.router);
  RegisterDev(ctx.router);

  impl_ = std::make_unique<Impl>();
  HttpServer& http = impl_->http;
  int threads = ctx.options.threads > 0 ? ctx.options.threads : 512;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
  http.set_keep_alive_timeout(30);
  http.set_payload_max_length(kMaxBody);
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413) res.set_content(R"({"message":"Body over 1 MiB refused"})", "application/json");
    else if (res.body.empty()) res.set_content(R"({"message":"Bad request"})", "application/json");
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(R"({"message":"Internal error"})", "application/json");
  });
  Context* ctxp = &ctx;
  auto handler = [ctxp](const httplib::Request& req, httplib::Response& res) { Dispatch(*ctxp, req, res); };
  http.Get(".*", handler);
  http.Post(".*", handler);
  http.Put(".*", handler);
  http.Delete(".*", handler);
  http.Patch(".*", handler);

  if (ctx.options.port == 0) {
    port_ = http.bind_to_any_port(ctx.options.host);
    if (port_ <= 0) return fail("cannot bind " + ctx.options.host);
  } else {
    if (!http.bind_to_port(ctx.options.host, ctx.options.port))
      return fail("cannot bind " + ctx.options.host + ":" + std::to_string(ctx.options.port));
    port_ = ctx.options.port;
  }
  ::listen(http.Socket(), kListenBacklog);

  ctx.publicUrl = ctx.options.publicUrl.empty() ? BaseUrl() : ctx.options.publicUrl;
  while (!ctx.publicUrl.empty() && ctx.publicUrl.back() == '/') ctx.publicUrl.pop_back();

  {
    std::lock_guard lock(ctx.mutex);
    if (ctx.options.seed && !HasContent(ctx)) Seed(ctx);
  }
  if (!ctx.options.settingsOut.empty()) {
    std::ofstream out(ctx.options.settingsOut, std::ios::trunc);
    out << ctx.SettingsJson().dump(2) << "\n";
    if (!out) return fail("cannot write " + ctx.options.settingsOut);
    ::chmod(ctx.options.settingsOut.c_str(), 0600);  // it holds the gateway key
  }
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  return true;
}

void Server::Stop() {
  if (!impl_) return;
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
}

}  // namespace kivo::server
