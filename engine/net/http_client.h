#pragma once
// The HTTP transport: one libcurl multi handle per world, polled once a frame from the
// world's Network phase. No thread per request; connections are kept alive and reused
// through the multi handle's connection cache; TLS peers and host names are verified
// against the system's CA bundle.
//
//   auto& http = net::HttpClient::For(world);
//   HttpResponse r = co_await http.Send({.method = HttpMethod::Get, .url = address});
//   http.Send(request, [](const HttpResponse& r) { ... }, component.Life().Token());
//
// Connections are capped, per host and in all, so a screen that asks for a thousand pictures
// cannot run the process out of sockets and files. Transfers beyond the caps wait in one of
// two queues: pictures wait behind pictures, backend calls behind backend calls only, so a
// call never waits for a picture. A transfer's time-out starts when it leaves its queue.
//
// Results are delivered on the main loop. A transfer that takes longer than its total
// time-out, or whose answer grows past its size limit, ends as a failure like any other.
// The transport logs nothing: callers log what their role calls for.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/ref.h"
#include "engine/runtime/task.h"

namespace kivo {
class World;
}

namespace kivo::net {

enum class HttpMethod { Get, Post, Put, Delete, Head };

// Text answers and picture answers differ only in their size limit.
enum class HttpResultKind { Text, Bytes };

// The queue a transfer waits in when the connection caps are reached.
enum class HttpLane { Call, Picture };

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  // Sent unchanged for POST, PUT and DELETE (a DELETE with an empty body sends none).
  std::string body;
  HttpResultKind kind = HttpResultKind::Text;
  // Unset: the "transferTimeout" setting (seconds), 60 by default.
  std::optional<double> timeoutSeconds;
  double connectTimeoutSeconds = 10;
  // Unset: the "maxTextAnswer" (16 MiB) or "maxPictureAnswer" (32 MiB) setting, in bytes.
  std::optional<size_t> maxAnswerBytes;
  // Unset: Picture for Bytes answers, Call for Text answers.
  std::optional<HttpLane> lane;
};

struct HttpResponse {
  // The last status received (0 when no answer came).
  long status = 0;
  // What was received, also on failure (an error page, or empty).
  std::string body;
  // The transfer completed and the status is below 400.
  bool ok = false;
  // Empty on success. A transport failure gives libcurl's description ("Failed to connect
  // to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server"); an error status gives
  // its status line ("HTTP/1.1 404 Not Found").
  std::string error;
};

struct HttpRequestHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// The limits in force, read from the run's settings at the moment a request is sent.
struct HttpLimits {
  double timeoutSeconds = 60;
  size_t maxTextAnswer = 16u << 20;
  size_t maxPictureAnswer = 32u << 20;
  // Transfers running at once: backend calls ("maxCallConnections"), pictures
  // ("maxPictureConnections"), and per host in each of the two ("maxHostConnections"). The
  // score queue keeps up to 32 reports in flight to the backend, so calls may use as many.
  size_t maxCallConnections = 32;
  size_t maxPictureConnections = 16;
  size_t maxHostConnections = 32;
  static HttpLimits FromSettings();
};

class HttpClient {
 public:
  // The world's client, made on first use and polled by the world's Network phase; it goes
  // when its world goes, dropping unfinished transfers without calling back.
  static HttpClient& For(World& world);
  // Starts loading the transfer library on a thread of its own, so that a start does other
  // work meanwhile; requests sent before it is there wait in their queue. Without it, the
  // first client starts the load.
  static void LoadLibraryAhead();

  // A client polled by its owner (benchmarks, tools).
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Resolved on the main loop when the transfer ends. A cancelled request resolves as a
  // failure ("Request cancelled") so no awaiting task waits for ever.
  Future<HttpResponse> Send(HttpRequest request);
  // done runs once on the main loop, unless the request is cancelled first.
  HttpRequestHandle Send(HttpRequest request, std::function<void(const HttpResponse&)> done);
  // As above, owned: when the owner's token expires the transfer is aborted and done never
  // runs (pass Component::Life().Token()).
  HttpRequestHandle Send(HttpRequest request, std::function<void(const HttpResponse&)> done,
                         std::weak_ptr<LifeToken> owner);
  // Aborts the transfer; its callback is never called. Unknown or finished handles are ignored.
  void Cancel(HttpRequestHandle handle);
  void CancelAll();

  // Requests sent and not yet delivered (queued ones included).
  size_t InFlight() const;
  // Requests waiting in a queue for a connection.
  size_t Queued() const;

  // Drives transfers without blocking and delivers the finished ones.
  void Poll();
  // Sleeps until a transfer has something to do or maxMs pass (a frame loop's idle wait).
  void WaitForActivity(int maxMs);
  // A frame loop's wait for its next frame: sleeps on the transfers' sockets until DEADLINE,
  // moving transfers on whenever one has data, so that answers are read as they arrive and
  // freed connections take the next waiting request at once. Delivers nothing itself: with
  // no ANSWERED, the next frame's Poll hands finished answers to their callers; with one, it
  // is called as soon as an answer is finished (the app's loop passes World::TakeAnswers, so
  // an answer is taken when it arrives), and the wait goes on until DEADLINE.
  void IdleUntil(std::chrono::steady_clock::time_point deadline,
                 const std::function<void()>& answered = {});
  // From any thread: a result the main loop waits for is ready (a worker wrote a picture), so
  // an idle wait given ANSWERED calls it at once instead of sleeping on to its deadline.
  void Wake();

 private:
  struct Transfer;
  struct Impl;
  HttpRequestHandle Start(HttpRequest request, std::unique_ptr<Transfer> transfer);
  std::unique_ptr<Impl> impl_;
};

const char* MethodName(HttpMethod method);

}  // namespace kivo::net
