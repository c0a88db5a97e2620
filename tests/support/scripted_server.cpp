/*
 * Serves canned HTTP answers on a loopback port and records what was asked. Each request runs on a
 * pool thread through one handler, which records it, picks a route, waits if the answer is to be
 * held or delayed, and then fills in the response. Test threads and handlers share the routes,
 * records and held list under one mutex, and one condition variable wakes both sides: a test
 * waiting for requests to come and a handler waiting to be released or stopped.
 */
#include "tests/support/scripted_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kivo::test {

namespace {

// Debian's build listens with a backlog of 5, which stalls bursts of parallel connections.
constexpr int kListenBacklog = 1024;

// Opens up the library's protected socket member, so that listen() can be called again with a
// larger backlog.
class HttpServer : public httplib::Server {
 public:
  int Socket() const { return static_cast<int>(svr_sock_.load()); }
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower on a negative char is undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

struct Route {
  std::string method;
  std::string path;
  bool prefix = false;
  ScriptedAnswer answer;
};

struct Held {
  uint64_t id;
  std::string path;
  bool released = false;
};

std::chrono::duration<double> Seconds(double s) {
  return std::chrono::duration<double>(s);
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameName(n, name)) return v;
  return std::nullopt;
}

struct ScriptedServer::Impl {
  HttpServer http;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<Route> routes;
  std::vector<RecordedRequest> requests;
  std::vector<Held> held;
  uint64_t nextHeld = 1;
  bool stopping = false;

  void SetRoute(Route route) {
    std::lock_guard lock(mutex);
    for (auto& r : routes)
      if (r.method == route.method && r.path == route.path && r.prefix == route.prefix) {
        r = std::move(route);
        return;
      }
    routes.push_back(std::move(route));
  }

  // Needs the mutex held by the caller. The first exact route ends the search, even after a prefix
  // has matched; otherwise the longest prefix wins, so /a/b/c goes to /a/b rather than /a. Of
  // equally long prefixes the first set stays, and the answer is returned as a copy.
  std::optional<ScriptedAnswer> Match(const std::string& method, const std::string& path) const {
    const Route* best = nullptr;
    for (const auto& r : routes) {
      if (r.method != "*" && r.method != method) continue;
      if (!r.prefix && r.path == path) return r.answer;
      if (r.prefix && path.starts_with(r.path) && (!best || r.path.size() > best->path.size()))
        best = &r;
    }
    if (best) return best->answer;
    return std::nullopt;
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [n, v] : req.headers) rec.headers.emplace_back(n, v);
    rec.body = req.body;

    std::unique_lock lock(mutex);
    // Recorded before the route is looked up, so requests that end in 404 count too.
    requests.push_back(std::move(rec));
    changed.notify_all();
    std::optional<ScriptedAnswer> found = Match(req.method, req.path);
    if (!found) {
      res.status = 404;
      res.set_content("no route", "text/plain");
      return;
    }
    ScriptedAnswer answer = std::move(*found);
    if (answer.hold) {
      uint64_t id = nextHeld++;
      held.push_back({id, req.path});
      changed.notify_all();
      // Waiting gives up the mutex, so other requests go on. The entry is found by id at every
      // wake-up because others may move it as the vector grows or shrinks; only this handler
      // erases it, so it is there to be found.
      changed.wait(lock, [&] {
        auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.id == id; });
        return stopping || it->released;
      });
      std::erase_if(held, [&](const Held& h) { return h.id == id; });
      changed.notify_all();
    }
    // The delay starts after the release, and stopping cuts it short.
    if (answer.delaySeconds > 0)
      changed.wait_for(lock, Seconds(answer.delaySeconds), [&] { return stopping; });
    if (stopping) {
      res.status = 503;
      return;
    }
    lock.unlock();

    for (const auto& [n, v] : answer.headers) res.set_header(n, v);
    res.status = answer.status;
    // Announces 64 bytes and then fails without sending one, so the client sees a body cut off.
    if (answer.drop) {
      res.set_content_provider(64, answer.contentType,
                               [](size_t, size_t, httplib::DataSink&) { return false; });
    } else if (answer.chunked) {
      // The provider runs after this method has returned, so the body lives in a shared pointer
      // that it holds. A body of 150000 bytes goes out as 65536, 65536 and 18928; an empty one
      // ends at once.
      auto body = std::make_shared<std::string>(std::move(answer.body));
      res.set_chunked_content_provider(
          answer.contentType, [body](size_t offset, httplib::DataSink& sink) {
            size_t n = std::min<size_t>(64 * 1024, body->size() - offset);
            if (n > 0 && !sink.write(body->data() + offset, n)) return false;
            if (offset + n >= body->size()) sink.done();
            return true;
          });
    } else {
      res.set_content(answer.body, answer.contentType);
    }
  }
};

ScriptedServer::ScriptedServer() : ScriptedServer(Options{}) {}

ScriptedServer::ScriptedServer(Options options) : impl_(std::make_unique<Impl>()) {
  HttpServer& http = impl_->http;
  size_t threads = static_cast<size_t>(std::max(1, options.threads));
  // A held or delayed request keeps its pool thread, so the thread count limits how many can be
  // held at once. The library owns and deletes the queue.
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  // The handlers and the accept thread use this plain pointer; it stays good because Stop() joins
  // the thread before impl_ is destroyed.
  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) {
    impl->Handle(req, res);
  };
  http.Get(".*", handler);
  http.Post(".*", handler);
  http.Put(".*", handler);
  http.Delete(".*", handler);
  http.Patch(".*", handler);
  http.Options(".*", handler);

  impl_->port = http.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("scripted server: cannot bind 127.0.0.1");
  ::listen(http.Socket(), kListenBacklog);
  // The socket listens already, so connections made before the accept loop runs wait in
  // the backlog.
  impl_->thread = std::thread([impl] { impl->http.listen_after_bind(); });
  // stop() before the accept loop has started would be lost and leave the loop running.
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

ScriptedServer::~ScriptedServer() {
  Stop();
}

void ScriptedServer::Stop() {
  if (!impl_->thread.joinable()) return;
  {
    // Set under the lock so that no handler can check the flag and then miss the wake-up. Handlers
    // must be woken before the join, which waits for pool threads still busy with them.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->http.stop();
  impl_->thread.join();
}

int ScriptedServer::port() const {
  return impl_->port;
}

std::string ScriptedServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::string ScriptedServer::Url(std::string_view pathAndQuery) const {
  return BaseUrl() + std::string(pathAndQuery);
}

void ScriptedServer::On(std::string method, std::string path, ScriptedAnswer answer) {
  impl_->SetRoute({std::move(method), std::move(path), false, std::move(answer)});
}

void ScriptedServer::OnPrefix(std::string method, std::string prefix, ScriptedAnswer answer) {
  impl_->SetRoute({std::move(method), std::move(prefix), true, std::move(answer)});
}

// Released requests stay in the list until their handler wakes, so they are left out here.
size_t ScriptedServer::HeldCount() const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<size_t>(std::count_if(impl_->held.begin(), impl_->held.end(),
                                           [](const Held& h) { return !h.released; }));
}

bool ScriptedServer::WaitForHeld(size_t n, double maxRealSeconds) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, Seconds(maxRealSeconds), [&] {
    return static_cast<size_t>(std::count_if(impl_->held.begin(), impl_->held.end(),
                                             [](const Held& h) { return !h.released; })) >= n;
  });
}

// Frees the requests held now; one that arrives later on the same route is held again.
void ScriptedServer::Release(std::string_view pathPrefix) {
  {
    std::lock_guard lock(impl_->mutex);
    for (auto& h : impl_->held)
      if (h.path.starts_with(pathPrefix)) h.released = true;
  }
  impl_->changed.notify_all();
}

std::vector<RecordedRequest> ScriptedServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedRequest> ScriptedServer::RequestsTo(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<RecordedRequest> out;
  for (const auto& r : impl_->requests)
    if (r.path == path) out.push_back(r);
  return out;
}

size_t ScriptedServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

// Counts from the start or the last ClearRequests(), not from this call, so requests already
// recorded satisfy it at once.
bool ScriptedServer::WaitForRequests(size_t n, double maxRealSeconds) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, Seconds(maxRealSeconds),
                                 [&] { return impl_->requests.size() >= n; });
}

void ScriptedServer::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

}  // namespace kivo::test
