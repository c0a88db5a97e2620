/*
 * Turns each backend operation into one HTTP request whose method, headers and overlay come from
 * the form FormOf gives for it. Callback operations run as a task in Call, which sends, waits for
 * the outcome and hands it to a small adapter around the caller's handler. Awaitable operations go
 * through SendAwaitable, which sends before it returns and leaves the result in a state shared
 * with the ApiAnswer. Both paths build the request with Build and log failures through
 * FailureLine. The overlay reference and the Put flag are static, so all operations share them.
 * SendWithHeaders uses neither form nor overlay and resolves a future instead.
 */
#include "core/api.h"

#include <vector>

#include "core/endpoints.h"
#include "core/internet_connection_manager.h"
#include "core/settings_keys.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/net/http_client.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo {

namespace {

using net::HttpMethod;
using net::HttpResponse;

// Spacing, in unscaled seconds, of the checks that await_suspend makes for a waiting task.
constexpr double kAwaitCheckSeconds = 0.2;

// Without a current store the text is empty, which FailureLine reads as nobody signed in and
// PaymentInitBody as no client to name.
std::string StoredText(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

// The failure line names the request (its path, never its query) and, for a refusal that
// follows from nobody being signed in, says so: a guest's refused call reads as expected.
std::string FailureLine(const RequestForm& form, const std::string& url, const HttpResponse& r) {
  size_t scheme = url.find("://");
  size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  std::string path = start == std::string::npos ? "/" : url.substr(start);
  path = path.substr(0, path.find_first_of("?#"));
  std::string line = "Error: " + r.error + " (" + path + ")";
  // The token is read again here, after the answer, so the note reflects the store at the time of
  // the failure. A 401 with a stored token gets no note.
  if (r.status == 401 && form.bearer && StoredText(*form.bearer).empty())
    line += ": no player is signed in, so the request has no token";
  return line;
}

// Built when the request is sent, so the bearer is the text stored at that moment.
net::HttpRequest Build(const RequestForm& form, std::string url, std::string body) {
  net::HttpRequest request;
  request.method = form.method;
  request.url = std::move(url);
  if (form.json) request.headers.push_back({"Content-Type", "application/json"});
  if (form.apiKey)
    request.headers.push_back(
        {"x-api-key", Settings::Current().GetOr(std::string(settings::kGatewayApiKey), "")});
  // With no stored token the header still goes out, as "Bearer " with nothing after it.
  if (form.bearer)
    request.headers.push_back({"Authorization", "Bearer " + StoredText(*form.bearer)});
  // A Get drops any body it was given; the Get operations pass an empty one.
  if (form.method != HttpMethod::Get) request.body = std::move(body);
  return request;
}

// Clears the Put flag when the request ends or when its task is stopped first.
struct PutFlag {
  // True only in the task that raised Api::isPutRunning. A refused Put destroys its own PutFlag
  // with held still false, so it leaves the running Put's mark alone.
  bool held = false;
  void Release() {
    if (held) Api::isPutRunning = false;
    held = false;
  }
  // Covers a task stopped while it waits: destroying its frame runs this. After a normal Release,
  // held is false and this does nothing.
  ~PutFlag() { Release(); }
};

// Removes the overlay it sits on after its safety time.
class LoadingOverlayTimer : public Component {
  KIVO_COMPONENT(LoadingOverlayTimer)
 public:
  void Begin(double seconds) {
    // The lambda captures nothing and takes self and the delay as parameters, because a coroutine
    // copies its parameters into its frame. Captures would stay in the temporary lambda object,
    // which is gone by the time the wait ends.
    StartTask([](LoadingOverlayTimer* self, double s) -> Task<> {
      co_await WaitRealSeconds{s};
      // The shared reference is cleared only while it still names this overlay, so an overlay
      // shown later keeps its own.
      if (Api::loadingImageInstance == &self->object()) Api::loadingImageInstance.Reset(nullptr);
      self->world().Destroy(&self->object());
    }(this, seconds));
  }
};

// One callback operation; DELIVER gets the transfer's outcome on the main loop.
Task<> Call(RequestForm form, std::string url, std::string body,
            std::function<void(const HttpResponse&)> deliver) {
  // The component that started the task supplies the world and, below, the life token that ties
  // the transfer to it. Without an owner the current world is used and nothing aborts the transfer
  // early.
  TaskRoot* root = detail::CurrentTask();
  Component* owner = root ? root->owner : nullptr;
  World* world = owner ? &owner->world() : World::Current();
  if (form.overlay != RequestForm::kNoOverlay) Api::ShowLoadingOverlay(form.overlay);

  PutFlag flag;
  if (form.put) {
    // Nothing suspends between this test and raising the flag, so no other task can slip in
    // between and start a second Put.
    if (Api::isPutRunning) {
      log::Warning("Put coroutine is already running. Ignoring new request.");
      co_return;
    }
    Api::isPutRunning = true;
    flag.held = true;
  }

  // Shared by this frame and the completion handler, so the handler still writes to live memory if
  // the frame goes first. An empty optional means the transfer has not ended.
  auto outcome = std::make_shared<std::optional<HttpResponse>>();
  // The address is moved into the request below, and the failure line needs it afterwards.
  const std::string address = url;
  if (!world) {
    *outcome = HttpResponse{.error = "No world to send the request from"};
  } else {
    auto done = [outcome](const HttpResponse& r) { *outcome = r; };
    auto& http = net::HttpClient::For(*world);
    // Owned by the caller's component: when it goes, the transfer is aborted with the task.
    if (owner)
      http.Send(Build(form, std::move(url), std::move(body)), done, owner->Life().Token());
    else
      http.Send(Build(form, std::move(url), std::move(body)), done);
    // Named: GCC 12 destroys temporaries of a co_await expression twice.
    WaitForAnswer ended{[outcome] { return outcome->has_value(); }};
    co_await ended;
  }
  // Freed before the handler runs, so a handler may start the next Put itself without being
  // refused, and the overlay delay below does not hold the slot either.
  flag.Release();

  // Both branches above leave a value in the outcome, which this double dereference relies on. The
  // missing-world case thus reaches the handler like any other response.
  const HttpResponse& r = **outcome;
  if (!r.ok) log::Error(FailureLine(form, address, r));
  deliver(r);

  // The handler has already run, so this wait delays only the removal of the overlay, not the
  // answer.
  if (form.overlay != RequestForm::kNoOverlay) {
    co_await WaitRealSeconds{Api::loadingWaitTime};
    Api::RemoveLoadingOverlay();
  }
}

// Reduces the response to its body on success and to no text on failure, so a successful empty
// answer stays distinct from a failed request. An error answer's body is dropped here. The
// callback may be empty.
Task<> CallText(RequestForm form, std::string url, std::string body, ApiCallback callback) {
  return Call(form, std::move(url), std::move(body),
              [callback = std::move(callback)](const HttpResponse& r) {
                if (callback) callback(r.ok ? ApiText(r.body) : ApiText());
              });
}

// The request leaves during this call, whether or not the answer is ever awaited. No life token is
// passed, so unlike in Call the transfer is not tied to a component; the completion handler shares
// the state and can finish after the ApiAnswer is gone.
ApiAnswer SendAwaitable(RequestForm form, std::string url, std::string body,
                        std::vector<net::HttpHeader> extraHeaders = {}) {
  auto state = std::make_shared<ApiAnswer::State>();
  if (form.overlay != RequestForm::kNoOverlay) Api::ShowLoadingOverlay(form.overlay);
  World* world = World::Current();
  if (!world) {
    log::Error("Error: No world to send the request from");
    // Ended without a text: await_ready is then true at once, and the awaiting task goes on with
    // no answer instead of waiting for a transfer that was never sent.
    state->ended = true;
    return ApiAnswer(state);
  }
  const std::string address = url;
  net::HttpRequest request = Build(form, std::move(url), std::move(body));
  // Appended after the headers from Build; one with the same name is added beside the first, not
  // put in its place.
  for (auto& h : extraHeaders) request.headers.push_back(std::move(h));
  net::HttpClient::For(*world).Send(std::move(request),
                                    [state, form, address](const HttpResponse& r) {
                                      if (!r.ok) log::Error(FailureLine(form, address, r));
                                      // The text is in place before ended turns true, since ended
                                      // is what the awaiting task tests.
                                      if (r.ok) state->text = r.body;
                                      state->ended = true;
                                    });
  return ApiAnswer(state);
}

}  // namespace

KIVO_REGISTER_COMPONENT(LoadingOverlayTimer)

void ApiAnswer::await_suspend(std::coroutine_handle<> h) {
  // Outside a task there is no clock to space the checks with, so the condition then tests ended
  // each time it is evaluated.
  TaskRoot* root = detail::CurrentTask();
  const Time* time = root ? &root->scheduler->time() : nullptr;
  double next = time ? time->unscaledTime + kAwaitCheckSeconds : 0;
  // The condition holds its own share of the state and does not depend on this ApiAnswer.
  auto state = state_;
  detail::SuspendOn(h, {TaskWait::Kind::Condition, 0, 0, [state, time, next]() mutable {
                          if (!time) return state->ended;
                          // The small tolerance lets a frame that lands on the mark count despite
                          // rounding. Suspended at 10.0, the first mark is 10.2: a frame at 10.15
                          // is turned away, while one at 10.65 moves the mark through 10.4 and
                          // 10.6 to 10.8 and tests once, so a late frame causes no burst of
                          // checks.
                          if (time->unscaledTime + 1e-9 < next) return false;
                          while (next <= time->unscaledTime + 1e-9) next += kAwaitCheckSeconds;
                          return state->ended;
                        }});
}

Task<> Api::Post(std::string url, std::string bodyJsonString,
                 std::function<void(std::string)> callback) {
  return Call(FormOf(ApiOp::Post), std::move(url), std::move(bodyJsonString),
              [callback = std::move(callback)](const HttpResponse& r) {
                if (callback) callback(r.body);
              });
}

Task<> Api::Post(std::string url, std::string bodyJsonString,
                 std::function<void(std::string, bool)> callback) {
  return Call(FormOf(ApiOp::Post), std::move(url), std::move(bodyJsonString),
              [callback = std::move(callback)](const HttpResponse& r) {
                if (callback) callback(r.body, r.ok);
              });
}

Task<> Api::Post(std::string url, std::string bodyJsonString,
                 std::function<void(PostOutcome)> callback) {
  return Call(FormOf(ApiOp::Post), std::move(url), std::move(bodyJsonString),
              [callback = std::move(callback)](const HttpResponse& r) {
                // A refusal with status 503 gives succeeded false and reached true; a transfer
                // with status 0 gives reached false.
                if (callback) callback(PostOutcome{r.body, r.ok, r.status != 0});
              });
}

ApiAnswer Api::PostAsync(std::string url, std::string bodyJsonString) {
  return SendAwaitable(FormOf(ApiOp::PostAsync), std::move(url), std::move(bodyJsonString));
}

Task<> Api::PostWithLoading(std::string url, std::string bodyJsonString, ApiCallback callback) {
  return CallText(FormOf(ApiOp::PostWithLoading), std::move(url), std::move(bodyJsonString),
                  std::move(callback));
}

// The body is built in this call, from the settings and client id held now, while Build reads the
// key when Call reaches its send.
Task<> Api::PostWithApiKey(std::string url, std::string amount, ApiCallback callback) {
  return CallText(FormOf(ApiOp::PostWithApiKey), std::move(url), PaymentInitBody(amount),
                  std::move(callback));
}

Task<> Api::PostWithBearerTokenVerifEmail(std::string url, std::string bodyJsonString,
                                          ApiCallback callback) {
  return CallText(FormOf(ApiOp::PostWithBearerTokenVerifEmail), std::move(url),
                  std::move(bodyJsonString), std::move(callback));
}

Task<> Api::PostWithBearerToken(std::string url, std::string bodyJsonString, ApiCallback callback) {
  return CallText(FormOf(ApiOp::PostWithBearerToken), std::move(url), std::move(bodyJsonString),
                  std::move(callback));
}

Task<> Api::PostWithBearerTokenAppJson(std::string url, std::string bodyJsonString,
                                       ApiCallback callback) {
  return CallText(FormOf(ApiOp::PostWithBearerTokenAppJson), std::move(url),
                  std::move(bodyJsonString), std::move(callback));
}

Task<> Api::PostWithBearerTokenPasswordAppJson(std::string url, std::string bodyJsonString,
                                               ApiCallback callback) {
  return CallText(FormOf(ApiOp::PostWithBearerTokenPasswordAppJson), std::move(url),
                  std::move(bodyJsonString), std::move(callback));
}

Task<> Api::Put(std::string url, std::string bodyJsonString, ApiCallback callback) {
  return CallText(FormOf(ApiOp::Put), std::move(url), std::move(bodyJsonString),
                  std::move(callback));
}

// SendAwaitable never looks at the form's put mark, so this neither tests nor raises isPutRunning.
ApiAnswer Api::PutAsync(std::string url, std::string bodyJsonString) {
  return SendAwaitable(FormOf(ApiOp::PutAsync), std::move(url), std::move(bodyJsonString));
}

Task<> Api::GetData(std::string _uri, ApiCallback callback) {
  return CallText(FormOf(ApiOp::GetData), std::move(_uri), {}, std::move(callback));
}

Task<> Api::GetDataWithLoading(std::string _uri, ApiCallback callback) {
  return CallText(FormOf(ApiOp::GetDataWithLoading), std::move(_uri), {}, std::move(callback));
}

ApiAnswer Api::GetDataWithLoadingAsync(std::string _uri) {
  return SendAwaitable(FormOf(ApiOp::GetDataWithLoadingAsync), std::move(_uri), {});
}

ApiAnswer Api::GetDataAsync(std::string _uri) {
  return SendAwaitable(FormOf(ApiOp::GetDataAsync), std::move(_uri), {});
}

// Borrows the form of GetDataAsync, so a change to that form alters both operations.
ApiAnswer Api::GetDataWithHeadersAsync(std::string _uri,
                                       std::vector<net::HttpHeader> extraHeaders) {
  return SendAwaitable(FormOf(ApiOp::GetDataAsync), std::move(_uri), {}, std::move(extraHeaders));
}

ApiAnswer Api::GetDataWithoutTokenAsync(std::string _uri) {
  return SendAwaitable(FormOf(ApiOp::GetDataWithoutTokenAsync), std::move(_uri), {});
}

Task<> Api::GetDataWithoutToken(std::string _uri, ApiCallback callback) {
  return CallText(FormOf(ApiOp::GetDataWithoutToken), std::move(_uri), {}, std::move(callback));
}

std::string Api::PaymentInitBody(std::string_view amount) {
  const Settings& s = Settings::Current();
  const std::string wallet = s.GetOr(std::string(settings::kGatewayWalletId), "");
  std::string webhook = s.GetOr(std::string(settings::kGatewayWebhookUrl), "");
  // The backend credits a paid payment to the client its notification address names, so the
  // coins arrive even when the payment window closes before the app sees the end.
  const std::string clientId = StoredText(keys::kClientId);
  // The id is percent-encoded so that it stays one query value. A webhook ending in "/pay?k=1"
  // with client id "a b" becomes "/pay?k=1&clientId=a%20b"; without a webhook or a client id it
  // goes out unchanged.
  if (!webhook.empty() && !clientId.empty())
    webhook += (webhook.find('?') == std::string::npos ? "?clientId=" : "&clientId=") +
               PathSegment(clientId);
  std::string body;
  // JsonQuote supplies the surrounding quotes for the wallet and the webhook, so none are written
  // here.
  body += "{\"receiverWalletId\": " + JsonQuote(wallet);
  body += ",\"token\": \"TND\"";
  body += ",\"amount\": ";
  // Written without quotes as a JSON number: "2500" gives "amount": 2500. Text that is not a
  // number would make the whole body invalid JSON.
  body += amount;
  body += ",\"type\": \"immediate\"";
  body += ",\"acceptedPaymentMethods\": [\"wallet\", \"bank_card\", \"e-DINAR\"]";
  body += ",\"lifespan\": 10";
  body += ",\"webhook\": " + JsonQuote(webhook);
  body += ",\"silentWebhook\": true}";
  return body;
}

// An overlay already being destroyed counts as gone, so a new one can be shown before the old one
// has fully disappeared.
bool Api::OverlayShown() {
  Object* overlay = loadingImageInstance.Get();
  return overlay && !overlay->IsDestroying();
}

void Api::ShowLoadingOverlay(double safetySeconds) {
  // Requests that overlap share the overlay already up, and the safety time of the later request
  // is then ignored.
  if (OverlayShown()) return;
  loadingImageInstance.Reset(nullptr);
  InternetConnectionManager* manager = InternetConnectionManager::instance;
  if (!manager || manager->loadingPanel.Empty()) {
    // Static, so the warning appears once per run instead of with every request that wants an
    // overlay.
    static bool told = false;
    if (!told)
      log::Warning(
          "No loading overlay: the screen has no InternetConnectionManager with a loadingPanel.");
    told = true;
    return;
  }
  Object* overlay = manager->world().layouts().Instantiate(manager->loadingPanel, nullptr);
  if (!overlay) return;
  loadingImageInstance.Reset(overlay);
  // With a time of zero or less no timer is attached, and the overlay stays until
  // RemoveLoadingOverlay or the end of its world.
  if (safetySeconds > 0) overlay->AddComponent<LoadingOverlayTimer>()->Begin(safetySeconds);
}

void Api::RemoveLoadingOverlay() {
  if (OverlayShown()) {
    Object* overlay = loadingImageInstance.Get();
    overlay->world().Destroy(overlay);
  }
  // Also done when nothing was shown, which drops a reference to an overlay that is already being
  // destroyed.
  loadingImageInstance.Reset(nullptr);
}

// ---- Requests with extra headers and the status ----

Future<ApiReply> Api::SendWithHeaders(std::string_view method, std::string url, std::string body,
                                      std::string bearer,
                                      std::vector<std::pair<std::string, std::string>> headers) {
  FutureSource<ApiReply> source;
  World* world = World::Current();
  if (!world) {
    log::Error("Error: No world to send the request from");
    // Resolved before the future is handed out, with the default reply: status 0, for which
    // Answered is false.
    source.Resolve({});
    return source.GetFuture();
  }
  net::HttpRequest request;
  // The comparison is exact and everything else falls through to Put, so "get" in lower case would
  // send a Put.
  request.method = method == "POST"  ? HttpMethod::Post
                   : method == "GET" ? HttpMethod::Get
                                     : HttpMethod::Put;
  request.url = std::move(url);
  request.headers.push_back({"Content-Type", "application/json"});
  request.headers.push_back({"Authorization", "Bearer " + bearer});
  for (auto& [name, value] : headers) request.headers.push_back({name, value});
  if (request.method != HttpMethod::Get) request.body = std::move(body);
  net::HttpClient::For(*world).Send(std::move(request), [source](const HttpResponse& r) mutable {
    if (!r.ok) log::Error("Error: " + r.error);
    // A transfer cut after its status line is no answer.
    long status = r.ok || r.status >= 400 ? r.status : 0;
    // A complete 200 stays 200 and a 404 stays 404 with its error body, while a 200 cut off midway
    // is reported as 0, so Answered does not accept a partial body.
    source.Resolve({.status = status, .body = r.body});
  });
  return source.GetFuture();
}

std::string Api::PathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned so that bytes above 127 give table indexes from 0 to 15; a signed char could
  // make the shift negative.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low. A slash, 0x2F, becomes "%2F" and so cannot split the segment; a
      // two-byte UTF-8 letter with bytes C3 A9 becomes "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace kivo
