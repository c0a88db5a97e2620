#pragma once
// Api: every backend call of the client, and the payment initiation. Each operation sends one
// request to a complete address built by the caller, with the caller's body sent unchanged,
// and delivers the answer as text. They differ in method, headers, the loading overlay and
// the form of the result.
//
// Callback operations return a task that the caller starts on one of its own components:
//
//   StartTask(Api::GetData(Address(endpoints::kMinigame), [this](ApiText answer) { ... }));
//
// The handler runs once on the main loop with the answer, or with none on failure. When the
// component goes first, the task stops, the transfer is aborted and the handler never runs.
//
// Awaitable operations send at once and are awaited inside the caller's task:
//
//   ApiText answer = co_await Api::GetDataAsync(address);
//
// A transfer that does not end within the "transferTimeout" setting (60 s by default) fails
// like any other, so a stalled request cannot keep later Put calls refused for ever.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/runtime/object.h"
#include "engine/runtime/ref.h"
#include "engine/runtime/task.h"

namespace kivo {

class Time;

// An answer text, or none when the request failed.
using ApiText = std::optional<std::string>;
using ApiCallback = std::function<void(ApiText)>;

// The whole outcome of a request sent with SendWithHeaders: the status (0 when no answer came)
// and the body, also of an error answer.
struct ApiReply {
  long status = 0;
  std::string body;
  bool Answered() const { return status >= 200 && status < 300; }
};

// A Post's whole outcome, for handlers that must tell a refusal from a backend that was not
// reached at all (no status came back).
struct PostOutcome {
  std::string body;
  bool succeeded = false;  // status below 400
  bool reached = false;    // some status came back
};

// The result of an awaitable operation. Its request is already sent; an awaiting task checks
// every 200 ms of real time whether it has ended, so the answer is seen at most 200 ms after
// it arrived.
class ApiAnswer {
 public:
  struct State {
    bool ended = false;
    ApiText text;
  };
  explicit ApiAnswer(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool Ended() const { return state_->ended; }
  const ApiText& Text() const { return state_->text; }

  bool await_ready() const noexcept { return state_->ended; }
  void await_suspend(std::coroutine_handle<> h);
  // Moves the text out: an answer is awaited once, and its body is never held twice.
  ApiText await_resume() const { return std::move(state_->text); }

 private:
  std::shared_ptr<State> state_;
};

class Api {
 public:
  // The loading overlay now shown; at most one exists. A removed overlay counts as absent.
  static inline Ref<Object> loadingImageInstance;
  // How long an overlay stays after the handler of its request has run, in seconds.
  static inline float loadingWaitTime = 1.0f;
  // True while a Put is in flight.
  static inline bool isPutRunning = false;

  // The handler gets the answer body also on failure (an error page, or empty).
  static Task<> Post(std::string url, std::string bodyJsonString,
                     std::function<void(std::string)> callback);
  // The same, telling the handler whether the request succeeded (status below 400).
  static Task<> Post(std::string url, std::string bodyJsonString,
                     std::function<void(std::string, bool)> callback);
  static Task<> Post(std::string url, std::string bodyJsonString,
                     std::function<void(PostOutcome)> callback);
  static ApiAnswer PostAsync(std::string url, std::string bodyJsonString);
  static Task<> PostWithLoading(std::string url, std::string bodyJsonString, ApiCallback callback);
  // The payment initiation: the body is built here from AMOUNT (decimal digits, inserted as
  // it is) and the merchant settings; the merchant key goes in "x-api-key".
  static Task<> PostWithApiKey(std::string url, std::string amount, ApiCallback callback);
  static Task<> PostWithBearerTokenVerifEmail(std::string url, std::string bodyJsonString,
                                              ApiCallback callback);
  static Task<> PostWithBearerToken(std::string url, std::string bodyJsonString,
                                    ApiCallback callback);
  static Task<> PostWithBearerTokenAppJson(std::string url, std::string bodyJsonString,
                                           ApiCallback callback);
  static Task<> PostWithBearerTokenPasswordAppJson(std::string url, std::string bodyJsonString,
                                                   ApiCallback callback);
  // One at a time: while one is in flight a new one logs a warning and never calls its handler.
  static Task<> Put(std::string url, std::string bodyJsonString, ApiCallback callback);
  // Outside the one-at-a-time rule of Put.
  static ApiAnswer PutAsync(std::string url, std::string bodyJsonString);
  static Task<> GetData(std::string _uri, ApiCallback callback);
  static Task<> GetDataWithLoading(std::string _uri, ApiCallback callback);
  // Shows the overlay (removed by its 3 s timer only).
  static ApiAnswer GetDataWithLoadingAsync(std::string _uri);
  static ApiAnswer GetDataAsync(std::string _uri);
  // The same with headers of the caller's own (the quiz's partner set asks in a language).
  static ApiAnswer GetDataWithHeadersAsync(std::string _uri,
                                           std::vector<net::HttpHeader> extraHeaders);
  static ApiAnswer GetDataWithoutTokenAsync(std::string _uri);
  static Task<> GetDataWithoutToken(std::string _uri, ApiCallback callback);

  // The payment-initiation body for AMOUNT, byte for byte as the gateway expects it.
  static std::string PaymentInitBody(std::string_view amount);

  // Shows an overlay when none is shown; SAFETYSECONDS > 0 removes it after that long.
  static void ShowLoadingOverlay(double safetySeconds);
  // Removes the overlay now shown, if any, and forgets it.
  static void RemoveLoadingOverlay();
  static bool OverlayShown();

  // ---- Requests with extra headers and the status ----
  // One request with the JSON content type, "Authorization: Bearer BEARER" (a token the caller
  // captured, so a request never goes out with another player's token) and HEADERS. Resolves
  // on the main loop when the transfer ends, without the 200 ms poll of the awaitable
  // operations above; a transport failure gives status 0. METHOD is "PUT", "POST" or "GET".
  static Future<ApiReply> SendWithHeaders(std::string_view method, std::string url,
                                          std::string body, std::string bearer,
                                          std::vector<std::pair<std::string, std::string>> headers);
  // TEXT percent-encoded as one path segment (RFC 3986 unreserved characters kept).
  static std::string PathSegment(std::string_view text);
};

}  // namespace kivo
