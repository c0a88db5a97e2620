#include "engine/net/http_client.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/net/curl_library.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/world.h"

namespace kivo::net {

namespace {

// libcurl's calls; set by the first client, which waits for the library to load.
const curl::Library* api = nullptr;

// A positive number from a setting, or the fallback when it is absent or not such a number.
double PositiveSetting(std::string_view key, double fallback) {
  auto text = Settings::Current().Get(key);
  if (!text || text->empty()) return fallback;
  char* end = nullptr;
  double v = std::strtod(text->c_str(), &end);
  if (end != text->c_str() + text->size() || !std::isfinite(v) || v <= 0) return fallback;
  return v;
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// "scheme://host:port" of an address, lower case, without user information: the unit of the
// per-host cap.
std::string HostKey(std::string_view url) {
  size_t scheme = url.find("://");
  size_t begin = scheme == std::string_view::npos ? 0 : scheme + 3;
  size_t end = url.find_first_of("/?#", begin);
  std::string_view authority =
      url.substr(begin, end == std::string_view::npos ? url.npos : end - begin);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string key(url.substr(0, begin));
  key.append(authority);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

std::string LimitError(size_t limit) {
  return "Answer larger than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

const char* MethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Delete:
      return "DELETE";
    case HttpMethod::Head:
      return "HEAD";
  }
  return "GET";
}

HttpLimits HttpLimits::FromSettings() {
  HttpLimits l;
  l.timeoutSeconds = PositiveSetting("transferTimeout", l.timeoutSeconds);
  l.maxTextAnswer =
      static_cast<size_t>(PositiveSetting("maxTextAnswer", static_cast<double>(l.maxTextAnswer)));
  l.maxPictureAnswer = static_cast<size_t>(
      PositiveSetting("maxPictureAnswer", static_cast<double>(l.maxPictureAnswer)));
  auto count = [](std::string_view key, size_t fallback) {
    return static_cast<size_t>(std::min(PositiveSetting(key, static_cast<double>(fallback)), 1e4));
  };
  l.maxCallConnections = count("maxCallConnections", l.maxCallConnections);
  l.maxPictureConnections = count("maxPictureConnections", l.maxPictureConnections);
  l.maxHostConnections = count("maxHostConnections", l.maxHostConnections);
  return l;
}

struct HttpClient::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string requestBody;
  size_t limit = 0;
  bool overLimit = false;
  bool started = false;
  bool queued = false;
  bool cancelled = false;
  HttpLane lane = HttpLane::Call;
  std::string host;
  std::string statusLine;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  HttpResponse response;
  // Sent before the library was there: made into a transfer once it is.
  std::optional<HttpRequest> request;
  double timeout = 0;

  std::shared_ptr<Future<HttpResponse>::State> future;
  std::function<void(const HttpResponse&)> done;
  bool owned = false;
  std::weak_ptr<LifeToken> owner;

  ~Transfer() {
    if (easy) api->easy_cleanup(easy);
    if (headers) api->slist_free_all(headers);
  }

  bool OwnerGone() const { return owned && owner.expired(); }

  void Fail(std::string error) {
    response.ok = false;
    response.error = std::move(error);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string& body = t->response.body;
    if (n > t->limit - std::min(t->limit, body.size())) {
      t->overLimit = true;
      return 0;  // aborts the transfer while receiving
    }
    if (body.empty()) {
      curl_off_t length = -1;
      if (api->easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
          length > 0)
        body.reserve(std::min(static_cast<size_t>(length), t->limit));
    }
    body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
      t->statusLine.assign(line);
    }
    return n;
  }

  void Complete(CURLcode result) {
    long status = 0;
    api->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    if (overLimit || result == CURLE_FILESIZE_EXCEEDED) {
      response.body.clear();
      Fail(LimitError(limit));
    } else if (result != CURLE_OK) {
      Fail(errorBuffer[0] ? std::string(errorBuffer) : std::string(api->easy_strerror(result)));
    } else if (status >= 400) {
      Fail(statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine);
    } else {
      response.ok = true;
    }
  }
};

struct HttpClient::Impl {
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
  // Finished (or refused at the start), waiting for delivery on the next poll.
  std::vector<std::unique_ptr<Transfer>> ready;
  std::vector<std::unique_ptr<Transfer>> delivering;
  size_t ownedActive = 0;
  uint64_t nextId = 1;
  bool polling = false;

  // Per lane: the ids waiting in order of sending, and the running transfers in all and
  // per host.
  struct Lane {
    std::deque<uint64_t> waiting;
    size_t running = 0;
    std::unordered_map<std::string, size_t> perHost;
  };
  Lane lanes[2];
  HttpLimits caps;
  bool noLibrary = false;
  // Wake(): set from any thread, and a counter the idle wait sleeps on beside the sockets.
  std::atomic<bool> woken{false};
  int wakeFd = -1;

  // Sleeps on the wake counter alone until DEADLINE or a Wake().
  void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    if (wakeFd < 0) {
      std::this_thread::sleep_until(deadline);
      return;
    }
    pollfd p{wakeFd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  bool TakeWake() {
    if (!woken.exchange(false)) return false;
    uint64_t count = 0;
    if (wakeFd >= 0 && ::read(wakeFd, &count, sizeof count) < 0) count = 0;
    return true;
  }

  // libcurl loads on a thread of its own; requests sent before it is there wait in their
  // lane's queue, so that a start's first frame does not wait for it. True once the library
  // is there (waiting for it until BY); the waiting requests are then made into transfers.
  bool Ready(std::chrono::steady_clock::time_point by) {
    if (multi) return true;
    if (noLibrary || !curl::LoadedBy(by)) return false;
    if (!(api = curl::Get())) {
      noLibrary = true;
      while (!active.empty()) Refuse(active.begin(), "No network library");
      return false;
    }
    multi = api->multi_init();
    share = api->share_init();
    // One thread uses the share, so it needs no lock callbacks.
    api->share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    api->share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    // The lanes keep within these; they stop libcurl itself from opening or caching more
    // connections (a redirect to another host, idle connections of earlier transfers).
    const long total = static_cast<long>(caps.maxCallConnections + caps.maxPictureConnections);
    api->multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, total);
    api->multi_setopt(multi, CURLMOPT_MAXCONNECTS, total);
    api->multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(2 * caps.maxHostConnections));
    // In order of sending, as they will start.
    std::vector<uint64_t> waiting;
    for (auto& [id, t] : active)
      if (t->request) waiting.push_back(id);
    std::sort(waiting.begin(), waiting.end());
    for (uint64_t id : waiting) {
      auto it = active.find(id);
      Transfer& t = *it->second;
      HttpRequest request = std::move(*t.request);
      t.request.reset();
      if (!Prepare(t, request)) Refuse(it, {});
    }
    Pump();
    return true;
  }

  // The libcurl transfer of a request; false with the failure set when there is none.
  bool Prepare(Transfer& t, HttpRequest& request);

  // An active transfer that cannot go on: it leaves the active ones and waits in `ready` for
  // delivery with ERROR (or the failure already set, when ERROR is empty).
  void Refuse(std::unordered_map<uint64_t, std::unique_ptr<Transfer>>::iterator it,
              std::string error) {
    std::unique_ptr<Transfer> refused = std::move(it->second);
    active.erase(it);
    Detach(*refused);
    if (!error.empty()) refused->Fail(std::move(error));
    ready.push_back(std::move(refused));
  }

  Lane& LaneOf(const Transfer& t) { return lanes[t.lane == HttpLane::Picture ? 1 : 0]; }

  void Detach(Transfer& t) {
    if (t.started) {
      api->multi_remove_handle(multi, t.easy);
      Lane& lane = LaneOf(t);
      --lane.running;
      if (auto it = lane.perHost.find(t.host); it != lane.perHost.end() && --it->second == 0)
        lane.perHost.erase(it);
    }
    t.started = false;
    t.queued = false;
    if (t.owned) --ownedActive;
  }

  // Starts waiting transfers while their lane and host have room, in order of sending; a
  // host at its cap does not hold back transfers to other hosts.
  // Moves transfers on and sets the finished ones aside in `ready`.
  void Perform() {
    if (!multi) return;
    int running = 0;
    api->multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = api->multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* raw = nullptr;
      api->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      auto it = raw ? active.find(raw->id) : active.end();
      if (it == active.end()) continue;
      CURLcode result = msg->data.result;
      std::unique_ptr<Transfer> t = std::move(it->second);
      active.erase(it);
      Detach(*t);
      t->Complete(result);
      ready.push_back(std::move(t));
    }
  }

  void Pump() {
    if (!multi) return;
    for (int l = 0; l < 2; ++l) {
      Lane& lane = lanes[l];
      const size_t cap = l == 1 ? caps.maxPictureConnections : caps.maxCallConnections;
      std::deque<uint64_t> still;
      for (uint64_t id : lane.waiting) {
        auto it = active.find(id);
        if (it == active.end() || !it->second->queued) continue;
        Transfer& t = *it->second;
        size_t& host = lane.perHost[t.host];
        if (lane.running >= cap || host >= caps.maxHostConnections) {
          if (host == 0) lane.perHost.erase(t.host);
          still.push_back(id);
          continue;
        }
        if (api->multi_add_handle(multi, t.easy) != CURLM_OK) {
          if (host == 0) lane.perHost.erase(t.host);
          Refuse(it, "Cannot start the transfer");
          continue;
        }
        t.queued = false;
        t.started = true;
        ++host;
        ++lane.running;
      }
      lane.waiting.swap(still);
    }
  }
};

HttpClient& HttpClient::For(World& world) {
  // Main loop only, like the worlds themselves.
  static std::vector<std::pair<World*, std::weak_ptr<HttpClient>>> clients;
  std::erase_if(clients, [](auto& e) { return e.second.expired(); });
  for (auto& [w, c] : clients)
    if (w == &world) return *c.lock();
  auto client = std::make_shared<HttpClient>();
  clients.emplace_back(&world, client);
  // The hook owns the client, so it goes with its world.
  world.AddFrameHook(FramePhase::Network, [client] { client->Poll(); });
  return *client;
}

void HttpClient::LoadLibraryAhead() {
  curl::StartLoading();
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  impl_->caps = HttpLimits::FromSettings();
  impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Without libcurl there is no transfer: the client refuses every request (see Impl::Ready).
  impl_->Ready(std::chrono::steady_clock::now());
}

HttpClient::~HttpClient() {
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
  for (auto& [id, t] : impl_->active) impl_->Detach(*t);
  impl_->active.clear();
  impl_->ready.clear();
  impl_->delivering.clear();
  if (!impl_->multi) return;
  api->multi_cleanup(impl_->multi);
  api->share_cleanup(impl_->share);
}

Future<HttpResponse> HttpClient::Send(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  auto state = std::make_shared<Future<HttpResponse>::State>();
  transfer->future = state;
  Start(std::move(request), std::move(transfer));
  return Future<HttpResponse>(state);
}

HttpRequestHandle HttpClient::Send(HttpRequest request,
                                   std::function<void(const HttpResponse&)> done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->done = std::move(done);
  return Start(std::move(request), std::move(transfer));
}

HttpRequestHandle HttpClient::Send(HttpRequest request,
                                   std::function<void(const HttpResponse&)> done,
                                   std::weak_ptr<LifeToken> owner) {
  auto transfer = std::make_unique<Transfer>();
  transfer->done = std::move(done);
  transfer->owned = true;
  transfer->owner = std::move(owner);
  return Start(std::move(request), std::move(transfer));
}

HttpRequestHandle HttpClient::Start(HttpRequest request, std::unique_ptr<Transfer> transfer) {
  Impl& m = *impl_;
  Transfer& t = *transfer;
  t.id = m.nextId++;
  HttpLimits limits = HttpLimits::FromSettings();
  m.caps = limits;
  t.lane = request.lane.value_or(request.kind == HttpResultKind::Bytes ? HttpLane::Picture
                                                                       : HttpLane::Call);
  t.host = HostKey(request.url);
  t.limit = request.maxAnswerBytes.value_or(
      request.kind == HttpResultKind::Bytes ? limits.maxPictureAnswer : limits.maxTextAnswer);
  double timeout = request.timeoutSeconds && *request.timeoutSeconds > 0 ? *request.timeoutSeconds
                                                                         : limits.timeoutSeconds;
  auto refuse = [&](std::string error) {
    t.Fail(std::move(error));
    m.ready.push_back(std::move(transfer));
    return HttpRequestHandle{t.id};
  };

  for (const auto& h : request.headers)
    if (h.name.empty() || HasLineBreak(h.name) || HasLineBreak(h.value) ||
        h.name.find(':') != std::string::npos)
      return refuse("Invalid request header");

  t.timeout = timeout;
  if (m.noLibrary) return refuse("No network library");
  if (m.Ready(std::chrono::steady_clock::now())) {
    if (!m.Prepare(t, request)) {
      m.ready.push_back(std::move(transfer));
      return HttpRequestHandle{t.id};
    }
  } else {
    t.request = std::move(request);
  }

  // Queued first; it starts at once when its lane and host have room.
  t.queued = true;
  if (t.owned) ++m.ownedActive;
  HttpRequestHandle handle{t.id};
  m.LaneOf(t).waiting.push_back(t.id);
  m.active.emplace(t.id, std::move(transfer));
  m.Pump();
  return handle;
}

bool HttpClient::Impl::Prepare(Transfer& t, HttpRequest& request) {
  const double timeout = t.timeout;
  t.easy = api->easy_init();
  if (!t.easy) {
    t.Fail("Cannot create a transfer");
    return false;
  }
  CURL* e = t.easy;
  t.requestBody = std::move(request.body);

  api->easy_setopt(e, CURLOPT_URL, request.url.c_str());
  api->easy_setopt(e, CURLOPT_PRIVATE, &t);
  api->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  api->easy_setopt(e, CURLOPT_SHARE, share);
  api->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  api->easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  api->easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  api->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  api->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  auto ms = [](double s) { return static_cast<long>(std::max(1.0, std::ceil(s * 1000))); };
  api->easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(timeout));
  api->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   ms(std::min(timeout, request.connectTimeoutSeconds)));
  api->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
  api->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  api->easy_setopt(e, CURLOPT_WRITEDATA, &t);
  api->easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  api->easy_setopt(e, CURLOPT_HEADERDATA, &t);

  auto sendBody = [&] {
    api->easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data());
    api->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
  };
  switch (request.method) {
    case HttpMethod::Get:
      api->easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case HttpMethod::Head:
      api->easy_setopt(e, CURLOPT_NOBODY, 1L);
      break;
    case HttpMethod::Post:
      sendBody();
      break;
    case HttpMethod::Put:
      sendBody();
      api->easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    case HttpMethod::Delete:
      if (!t.requestBody.empty()) sendBody();
      api->easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
  }

  bool expectGiven = false;
  for (const auto& h : request.headers) {
    // "Name;" is libcurl's form for a header with an empty value ("Name:" would remove it).
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    t.headers = api->slist_append(t.headers, line.c_str());
    std::string lower = h.name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    expectGiven = expectGiven || lower == "expect";
  }
  // A body over 1 KiB would otherwise wait for "100 Continue" before it is sent.
  if (!expectGiven) t.headers = api->slist_append(t.headers, "Expect:");
  api->easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  return true;
}

void HttpClient::Cancel(HttpRequestHandle handle) {
  Impl& m = *impl_;
  auto cancel = [](Transfer& t) {
    t.cancelled = true;
    if (t.future && !t.future->value) {
      HttpResponse r;
      r.error = "Request cancelled";
      t.future->value.emplace(std::move(r));
    }
  };
  if (auto it = m.active.find(handle.id); it != m.active.end()) {
    m.Detach(*it->second);
    cancel(*it->second);
    m.active.erase(it);
    return;
  }
  for (auto* list : {&m.ready, &m.delivering})
    for (auto& t : *list)
      if (t && t->id == handle.id) cancel(*t);
}

void HttpClient::CancelAll() {
  std::vector<uint64_t> ids;
  for (auto& [id, t] : impl_->active) ids.push_back(id);
  for (auto& t : impl_->ready) ids.push_back(t->id);
  for (auto& t : impl_->delivering)
    if (t) ids.push_back(t->id);
  for (uint64_t id : ids) Cancel(HttpRequestHandle{id});
}

size_t HttpClient::Queued() const {
  size_t n = 0;
  for (auto& [id, t] : impl_->active)
    if (t->queued) ++n;
  return n;
}

size_t HttpClient::InFlight() const {
  size_t n = impl_->active.size();
  for (auto* list : {&impl_->ready, &impl_->delivering})
    for (auto& t : *list)
      if (t && !t->cancelled && !t->OwnerGone()) ++n;
  return n;
}

void HttpClient::Poll() {
  Impl& m = *impl_;
  if (m.polling) return;  // a callback that polls again
  m.polling = true;

  if (m.ownedActive > 0)
    std::erase_if(m.active, [&](auto& entry) {
      if (!entry.second->OwnerGone()) return false;
      m.Detach(*entry.second);
      return true;
    });

  if (m.Ready(std::chrono::steady_clock::now())) {
    m.Pump();
    m.Perform();
    // Finished transfers made room: the next waiting ones start with the next perform.
    m.Pump();
  }

  // Callbacks may send, cancel or destroy owners; each is checked just before it runs.
  m.delivering.swap(m.ready);
  for (auto& t : m.delivering) {
    std::unique_ptr<Transfer> mine = std::move(t);
    if (mine->cancelled || mine->OwnerGone()) continue;
    if (mine->future) {
      mine->future->value.emplace(std::move(mine->response));
    } else if (mine->done) {
      auto done = std::move(mine->done);
      mine->cancelled = true;  // delivered: no longer counted or cancellable
      done(mine->response);
    }
  }
  m.delivering.clear();
  m.polling = false;
}

void HttpClient::IdleUntil(std::chrono::steady_clock::time_point deadline,
                           const std::function<void()>& answered) {
  Impl& m = *impl_;
  using Clock = std::chrono::steady_clock;
  for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
    if (answered && !m.polling && (m.TakeWake() || !m.ready.empty())) {
      answered();
      continue;
    }
    if (m.polling || m.active.empty()) {
      if (!answered) {
        std::this_thread::sleep_until(deadline);
        return;
      }
      m.SleepUntil(deadline);
      continue;
    }
    // Requests sent while libcurl still loads: the wait is spent on the load, and they start
    // as soon as it is done.
    if (!m.Ready(deadline)) continue;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int numfds = 0;
    // With someone to hand results to, a Wake() ends the wait as a socket does.
    curl_waitfd wake{m.wakeFd, CURL_WAIT_POLLIN, 0};
    const bool wakeable = answered && m.wakeFd >= 0;
    api->multi_poll(m.multi, wakeable ? &wake : nullptr, wakeable ? 1u : 0u,
                    static_cast<int>(std::max<long long>(0, left)), &numfds);
    // Reads what arrived and starts what waited; finished transfers wait in `ready`.
    m.polling = true;
    m.Pump();
    m.Perform();
    m.Pump();
    m.polling = false;
  }
}

void HttpClient::Wake() {
  impl_->woken.store(true);
  if (impl_->wakeFd < 0) return;
  const uint64_t one = 1;
  if (::write(impl_->wakeFd, &one, sizeof one) < 0) {
    // The counter is full only if nobody reads it, and then nobody waits on it either.
  }
}

void HttpClient::WaitForActivity(int maxMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(maxMs);
  if (!impl_->ready.empty() || !impl_->Ready(deadline)) return;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  int numfds = 0;
  api->multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::max<long long>(0, left)),
                  &numfds);
}

}  // namespace kivo::net
