/*
 * Runs the Api's operations against a local test server and checks what goes out, what comes back
 * and when. Operations with a callback run as tasks on a screen object; the awaitable ones are
 * wrapped in a small task that waits for them. Both end in a record of text, time and number of
 * calls. Held answers let a test stop in the middle of a transfer and move virtual time, which
 * shows when the loading overlay goes and whether Puts block each other. The Api keeps its state
 * in static members, so each test starts by resetting them.
 */
#include "core/api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/internet_connection_manager.h"
#include "core/store_keys.h"
#include "engine/runtime/registry.h"
#include "tests/core/core_fixture.h"

namespace kivo::test {
namespace {

// A screen object that runs the requests.
class Caller : public Component {
  KIVO_COMPONENT(Caller)
};

// What one operation delivered, and when (virtual seconds).
struct Delivery {
  ApiText text;
  // Stays at -1 until something is delivered. The calls are counted so that a second delivery
  // shows up as well as a missing one.
  double at = -1;
  int calls = 0;
};

// The answer is taken by value because the task lives on after the call that started it. The
// record and the clock are only pointed to and must outlast the task. The time is read after the
// wait, so it is the moment the task resumed and not the moment the answer reached the program.
Task<> AwaitInto(ApiAnswer answer, Delivery* out, const Time* time) {
  ApiText text = co_await answer;
  out->text = std::move(text);
  out->at = time->unscaledTime;
  ++out->calls;
}

class ApiTest : public CoreTest {
 public:
  ApiTest() {
    // These are static and outlive a test: a Put flag left set by one test would make the next
    // one's Puts be ignored.
    Api::isPutRunning = false;
    Api::loadingImageInstance.Reset(nullptr);
    Api::loadingWaitTime = 1.0f;
    manager = h.world()
                  .CreateObject("InternetConnectionManager")
                  ->AddComponent<InternetConnectionManager>();
    // The overlay is recognised by this name when the tests count overlays.
    manager->loadingPanel.name = "LoadingPanel";
    caller = h.world().CreateObject("Screen")->AddComponent<Caller>();
    // Three different values, so that a request that takes the wrong token is caught by its
    // header.
    h.store().SetString(keys::kToken, "tok-secret");
    h.store().SetString(keys::kTokenVerifMail, "verif-secret");
    h.store().SetString(keys::kTokenPassword, "pass-secret");
  }

  // The callback keeps a reference to the record, so the record has to live until the request has
  // ended or been stopped.
  ApiCallback Into(Delivery& d) {
    return [this, &d](ApiText text) {
      d.text = std::move(text);
      d.at = h.world().time().unscaledTime;
      ++d.calls;
    };
  }
  void Await(ApiAnswer answer, Delivery& d) {
    caller->StartTask(AwaitInto(std::move(answer), &d, &h.world().time()));
  }
  double Now() { return h.world().time().unscaledTime; }
  // Frames until N answers are held by the server (requests go out from the frame loop).
  // The frames take no virtual time, so a slow machine cannot run the overlay's timers out.
  bool Held(size_t n) {
    return h.WaitFor([&] { return server.HeldCount() >= n; }, 5, 0.0);
  }
  // Overlays now in the screen.
  int Overlays() {
    // An overlay that is being destroyed may still be among the roots, so it is not counted.
    int n = 0;
    for (Object* root : h.world().AllRoots())
      if (root->name() == "LoadingPanel" && !root->IsDestroying()) ++n;
    return n;
  }

  InternetConnectionManager* manager = nullptr;
  Caller* caller = nullptr;
};

TEST_F(ApiTest, EachOperationSendsItsMethodHeadersAndBodyAndDeliversTheAnswer) {
  server.OnPrefix("*", "/op/", {.body = "answer"});
  // The accented letter and the escaped quotes must reach the server unchanged, since the received
  // body is compared with this very text.
  const std::string body = R"({"score": 3, "name": "Zoé \"Z\""})";
  enum Overlay { kNone, kShown };
  struct Case {
    std::string name;
    std::function<void(ApiTest&, const std::string&, Delivery&)> start;
    std::string method;
    bool json;
    std::optional<std::string> bearer;
    Overlay overlay;
  };
  // This and the three helpers below bring the operations to one signature, so that one loop can
  // run them: with or without a body, and with a callback or a wait.
  auto cb = [&body](auto op) {
    return [op, &body](ApiTest& t, const std::string& url, Delivery& d) {
      t.caller->StartTask(op(url, body, t.Into(d)));
    };
  };
  auto get = [](auto op) {
    return [op](ApiTest& t, const std::string& url, Delivery& d) {
      t.caller->StartTask(op(url, t.Into(d)));
    };
  };
  auto awaitBody = [&body](auto op) {
    return
        [op, &body](ApiTest& t, const std::string& url, Delivery& d) { t.Await(op(url, body), d); };
  };
  auto awaitGet = [](auto op) {
    return [op](ApiTest& t, const std::string& url, Delivery& d) { t.Await(op(url), d); };
  };
  // The columns after the method say whether the body goes out as JSON, which bearer header is
  // expected (nullopt means that there must be none) and whether an overlay shows.
  const std::vector<Case> cases = {
      {"Post",
       [&body](ApiTest& t, const std::string& url, Delivery& d) {
         // Post hands its callback a plain string, so this passes it on to the recording callback,
         // which takes an ApiText.
         t.caller->StartTask(Api::Post(url, body, [&t, &d](std::string text) { t.Into(d)(text); }));
       },
       "POST", true, std::nullopt, kNone},
      {"PostAsync", awaitBody(&Api::PostAsync), "POST", true, std::nullopt, kNone},
      {"PostWithLoading", cb(&Api::PostWithLoading), "POST", true, std::nullopt, kShown},
      {"PostWithBearerTokenVerifEmail", cb(&Api::PostWithBearerTokenVerifEmail), "POST", true,
       "Bearer verif-secret", kShown},
      {"PostWithBearerToken", cb(&Api::PostWithBearerToken), "POST", false, "Bearer tok-secret",
       kShown},
      {"PostWithBearerTokenAppJson", cb(&Api::PostWithBearerTokenAppJson), "POST", true,
       "Bearer tok-secret", kShown},
      {"PostWithBearerTokenPasswordAppJson", cb(&Api::PostWithBearerTokenPasswordAppJson), "POST",
       true, "Bearer pass-secret", kNone},
      {"Put", cb(&Api::Put), "PUT", true, "Bearer tok-secret", kNone},
      {"PutAsync", awaitBody(&Api::PutAsync), "PUT", true, "Bearer tok-secret", kNone},
      {"GetData", get(&Api::GetData), "GET", false, "Bearer tok-secret", kNone},
      {"GetDataWithLoading", get(&Api::GetDataWithLoading), "GET", false, "Bearer tok-secret",
       kShown},
      {"GetDataWithLoadingAsync", awaitGet(&Api::GetDataWithLoadingAsync), "GET", false,
       "Bearer tok-secret", kShown},
      {"GetDataAsync", awaitGet(&Api::GetDataAsync), "GET", false, "Bearer tok-secret", kNone},
      {"GetDataWithoutTokenAsync", awaitGet(&Api::GetDataWithoutTokenAsync), "GET", false,
       std::nullopt, kNone},
      {"GetDataWithoutToken", get(&Api::GetDataWithoutToken), "GET", false, std::nullopt, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRequests();
    Delivery d;
    c.start(*this, server.Url("/op/" + c.name + "?page=0&size=10"), d);
    // Checked before any frame has run: the overlay has to be up as soon as the operation starts,
    // not when the request leaves.
    EXPECT_EQ(Overlays(), c.overlay == kShown ? 1 : 0);
    ASSERT_TRUE(h.WaitFor([&] { return d.calls > 0; }));
    EXPECT_EQ(d.text, ApiText("answer"));
    ASSERT_EQ(server.RequestCount(), 1u);
    RecordedRequest r = server.Requests()[0];
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.query, "page=0&size=10");
    EXPECT_EQ(r.body, c.method == "GET" ? "" : body);
    EXPECT_EQ(r.Header("Authorization"), c.bearer);
    if (c.json)
      EXPECT_EQ(r.Header("Content-Type"), "application/json");
    else
      EXPECT_NE(r.Header("Content-Type"), "application/json");
    EXPECT_FALSE(r.Header("x-api-key").has_value());
    // Leave no overlay for the next case.
    h.Advance(3.5);
    EXPECT_EQ(Overlays(), 0);
    Api::RemoveLoadingOverlay();
    // Looked at again after the extra time, to catch a late second delivery.
    EXPECT_EQ(d.calls, 1);
  }
  EXPECT_FALSE(h.log().Contains(LogLevel::Warning, ""));
  EXPECT_FALSE(h.log().Contains(LogLevel::Error, ""));
}

TEST_F(ApiTest, AnEmptyTokenStillSendsTheBearerHeader) {
  server.On("GET", "/me", {.body = "{}"});
  h.store().SetString(keys::kToken, "");
  Delivery d;
  caller->StartTask(Api::GetData(server.Url("/me"), Into(d)));
  ASSERT_TRUE(h.WaitFor([&] { return d.calls > 0; }));
  // The test server trims the blank after "Bearer"; the header itself must arrive.
  EXPECT_EQ(server.Requests().at(0).Header("Authorization"), "Bearer");
}

TEST_F(ApiTest, FailuresGiveNoTextExceptToPostWhichGetsTheBodyToo) {
  const std::string refusal = R"({"message":"Authentication failed: wrong e-mail or password"})";
  server.On("*", "/refused", {.status = 401, .body = refusal});
  struct Case {
    std::string url;
    std::string postBody;  // what Post hands over
    std::string logLine;
    std::string which;  // the request and, for a guest's refusal, why
  };
  // The first address answers with a refusal that has a body; the second has no server behind it,
  // so there is no body to hand over and the log names the connection instead of a status.
  const Case cases[] = {
      {server.Url("/refused?page=2"), refusal, "Error: HTTP/1.1 401 Unauthorized",
       "(/refused): no player is signed in"},
      {"http://127.0.0.1:9/closed", "", "Error: Failed to connect", "(/closed)"},
  };
  // With a token stored, the refusal could not be put down to a player who isn't signed in.
  h.store().SetString(keys::kToken, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each case, so that a line from the first can't satisfy the checks of the second.
    h.log().Clear();
    std::optional<std::pair<std::string, bool>> post;
    Delivery get, awaited;
    // Post, GetData and GetDataAsync run side by side on the same address, which shows the one
    // difference: Post gets the refusal's body with false, the others get an ApiText without text.
    caller->StartTask(
        Api::Post(c.url, "{}", [&](std::string text, bool ok) { post.emplace(text, ok); }));
    caller->StartTask(Api::GetData(c.url, Into(get)));
    Await(Api::GetDataAsync(c.url), awaited);
    ASSERT_TRUE(h.WaitFor([&] { return post && get.calls && awaited.calls; }));
    EXPECT_EQ(post->first, c.postBody);
    EXPECT_FALSE(post->second);
    EXPECT_EQ(get.text, ApiText());
    EXPECT_EQ(awaited.text, ApiText());
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.logLine));
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.which));
    // The log names the path but must leave the query out.
    EXPECT_FALSE(h.log().Contains("page=2"));
  }
}

TEST_F(ApiTest, PutsRunOneAtATimeAndARefusedPutNeverCallsItsHandler) {
  server.On("PUT", "/app/client/c1", {.body = "first", .hold = true});
  Delivery first, second;
  caller->StartTask(Api::Put(server.Url("/app/client/c1"), "{}", Into(first)));
  caller->StartTask(Api::Put(server.Url("/app/client/c1"), "{}", Into(second)));
  // The warning is there before a frame has run, so the second Put is turned away at its start and
  // not when it would be sent.
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning,
                               "Put coroutine is already running. Ignoring new request."));
  ASSERT_TRUE(Held(1));
  h.Advance(0.5);
  EXPECT_TRUE(Api::isPutRunning);
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return first.calls > 0; }));
  EXPECT_EQ(first.text, ApiText("first"));
  EXPECT_FALSE(Api::isPutRunning);

  server.On("PUT", "/app/client/c1", {.body = "third"});
  Delivery third;
  caller->StartTask(Api::Put(server.Url("/app/client/c1"), "{}", Into(third)));
  ASSERT_TRUE(h.WaitFor([&] { return third.calls > 0; }));
  EXPECT_EQ(third.text, ApiText("third"));
  // One more second for a queued request to show itself. The server has seen two Puts, the first
  // and the third: the second was dropped, not put off.
  h.Advance(1);
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(server.RequestsTo("/app/client/c1").size(), 2u);
}

TEST_F(ApiTest, PutAsyncNeitherWaitsForNorBlocksAPut) {
  server.OnPrefix("PUT", "/held/", {.body = "ok", .hold = true});
  // A Put in flight: two PutAsync go out beside it.
  Delivery put, async1, async2;
  caller->StartTask(Api::Put(server.Url("/held/put"), "{}", Into(put)));
  Await(Api::PutAsync(server.Url("/held/a1"), "{}"), async1);
  Await(Api::PutAsync(server.Url("/held/a2"), "{}"), async2);
  // The server holds these requests together, which could not happen if one waited for another to
  // end.
  ASSERT_TRUE(Held(3));
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return put.calls && async1.calls && async2.calls; }));
  // A PutAsync in flight: a Put goes out beside it.
  Delivery async3, put2;
  Await(Api::PutAsync(server.Url("/held/a3"), "{}"), async3);
  caller->StartTask(Api::Put(server.Url("/held/put2"), "{}", Into(put2)));
  ASSERT_TRUE(Held(2));
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return async3.calls && put2.calls; }));
  EXPECT_EQ(put2.text, ApiText("ok"));
  EXPECT_FALSE(h.log().Contains(LogLevel::Warning, "Put coroutine"));
}

TEST_F(ApiTest, AStoppedPutClearsTheFlagAndNeverCallsBack) {
  server.On("PUT", "/slow", {.hold = true});
  server.On("PUT", "/fast", {.body = "fast"});
  // A screen of its own, so that it can be destroyed while the shared caller goes on to start the
  // next Put.
  Caller* screen = h.world().CreateObject("Closing")->AddComponent<Caller>();
  Delivery gone, next;
  screen->StartTask(Api::Put(server.Url("/slow"), "{}", Into(gone)));
  ASSERT_TRUE(Held(1));
  // Destroying the object stops its task in the middle of the transfer. The flag must be cleared
  // on that way out too, or no later Put would run.
  h.world().Destroy(&screen->object());
  h.Step();
  EXPECT_FALSE(Api::isPutRunning);
  caller->StartTask(Api::Put(server.Url("/fast"), "{}", Into(next)));
  ASSERT_TRUE(h.WaitFor([&] { return next.calls > 0; }));
  // The stopped request is answered only now, when nobody waits for it any more; the late answer
  // must not reach its callback.
  server.Release();
  Settle();
  EXPECT_EQ(gone.calls, 0);
  EXPECT_EQ(next.text, ApiText("fast"));
}

TEST_F(ApiTest, AStalledTransferTimesOutSoPutsAreNotBlockedForEver) {
  Settings s;
  // Set before the Put starts. The server never answers while the test waits, so the 0.3 s limit
  // is the only thing that can end the transfer, well within the 5 s allowed below.
  s.Set("transferTimeout", "0.3");
  Settings::Install(s);
  server.On("PUT", "/stalled", {.hold = true});
  Delivery d;
  caller->StartTask(Api::Put(server.Url("/stalled"), "{}", Into(d)));
  ASSERT_TRUE(h.WaitFor([&] { return d.calls > 0; }, 5));
  EXPECT_EQ(d.text, ApiText());
  EXPECT_FALSE(Api::isPutRunning);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Error: "));
  server.Release();
}

TEST_F(ApiTest, ASlowAnswerOutlivesTheOverlayItsSafetyTimerRemoved) {
  server.On("GET", "/participant/r1", {.body = "{}", .hold = true});
  Delivery d;
  const double start = Now();
  caller->StartTask(Api::GetDataWithLoading(server.Url("/participant/r1"), Into(d)));
  ASSERT_TRUE(Held(1));
  EXPECT_EQ(Overlays(), 1);
  // The safety timer is ten seconds: at 9.9 the overlay is still up, at 10.1 it is gone, although
  // the request is still waiting.
  h.Advance(9.9);
  EXPECT_EQ(Overlays(), 1);
  h.Advance(0.2);
  EXPECT_EQ(Overlays(), 0);
  EXPECT_FALSE(Api::OverlayShown());
  // Goes on to 12 s after the start, whatever has passed so far: with 10.1 s gone, 1.9 s are left.
  h.Advance(12 - (Now() - start));
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return d.calls > 0; }));
  EXPECT_NEAR(d.at - start, 12, 0.2);
  // The request's own removal falls due a second after the answer. The overlay is gone by then, so
  // it must do nothing.
  h.Advance(1.1);
  EXPECT_EQ(Overlays(), 0);
  EXPECT_EQ(d.calls, 1);
}

TEST_F(ApiTest, OverlappingRequestsShareOneOverlayThatTheFirstToFinishRemoves) {
  server.OnPrefix("*", "/held/", {.body = "ok", .hold = true});
  Delivery a, b;
  caller->StartTask(Api::PostWithLoading(server.Url("/held/a"), "{}", Into(a)));
  caller->StartTask(Api::GetDataWithLoading(server.Url("/held/b"), Into(b)));
  EXPECT_EQ(Overlays(), 1);
  ASSERT_TRUE(Held(2));
  h.Advance(2);
  server.Release("/held/a");
  ASSERT_TRUE(h.WaitFor([&] { return a.calls > 0; }));
  // The overlay goes one second after the first answer: still up at 0.8, gone at 1.1, even though
  // the other request has no answer yet.
  h.Advance(0.8);
  EXPECT_EQ(Overlays(), 1);
  h.Advance(0.3);
  EXPECT_EQ(Overlays(), 0);
  EXPECT_EQ(b.calls, 0);
  // No safety timer for PostWithLoading alone: its overlay stays until its end.
  Delivery c;
  caller->StartTask(Api::PostWithLoading(server.Url("/held/c"), "{}", Into(c)));
  // This also runs past the ten seconds of the earlier GetDataWithLoading, which is still held:
  // its timer must not take away an overlay that came up later for another request.
  h.Advance(30);
  EXPECT_EQ(Overlays(), 1);
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return b.calls && c.calls; }));
  h.Advance(1.1);
  EXPECT_EQ(Overlays(), 0);
}

TEST_F(ApiTest, TheAwaitableWithLoadingLeavesTheOverlayToItsThreeSecondTimer) {
  server.On("GET", "/rooms/EN", {.body = "[]"});
  Delivery d;
  const double start = Now();
  Await(Api::GetDataWithLoadingAsync(server.Url("/rooms/EN")), d);
  ASSERT_TRUE(h.WaitFor([&] { return d.calls > 0; }));
  EXPECT_EQ(d.text, ApiText("[]"));
  // The answer has long been delivered, yet the overlay stays: up at 2.8 s after the start, gone
  // at 3.1.
  h.Advance(2.8 - (Now() - start));
  EXPECT_EQ(Overlays(), 1);
  h.Advance(0.3);
  EXPECT_EQ(Overlays(), 0);
}

TEST_F(ApiTest, AwaitedAnswersAreSeenAtTheNextTwoHundredMillisecondCheck) {
  server.On("GET", "/app/client", {.body = "{}", .hold = true});
  Delivery d;
  const double start = Now();
  Await(Api::GetDataAsync(server.Url("/app/client")), d);
  ASSERT_TRUE(Held(1));
  h.Advance(0.5);
  server.Release();
  // Steps of 10 ms, so the moment of resuming is known to within one step.
  ASSERT_TRUE(h.WaitFor([&] { return d.calls > 0; }, 5, 0.01));
  const double waited = d.at - start;
  // The answer is let go at 0.5 s. The checks fall at 0.2, 0.4 and 0.6, so 0.6 is the earliest
  // time it can be seen; the small margin covers rounding in the summed time.
  EXPECT_GE(waited, 0.6 - 1e-6);
  // Resumed at a check: a whole number of 200 ms periods after the await began.
  EXPECT_NEAR(waited / 0.2, std::round(waited / 0.2), 0.06);
}

TEST_F(ApiTest, PaymentInitiationBuildsItsBodyByteForByteAndKeepsSecretsOutOfTheLog) {
  Settings s;
  s.Set("gatewayApiKey", "23e506614288926cd99217ad:v6zZ345KFOnYFYAZr0fBMvIml3Nx");
  s.Set("gatewayWalletId", "773237a0fecd4ff15abe0866");
  s.Set("gatewayWebhookUrl", "https://kivo.example/app/payment/notification");
  Settings::Install(s);
  // A refusal, so that both requests go through the code that logs errors, where a secret could
  // slip out.
  server.On("POST", "/gateway/init", {.status = 401, .body = R"({"message":"bad key"})"});
  Delivery d;
  caller->StartTask(Api::PostWithApiKey(server.Url("/gateway/init"), "12500", Into(d)));
  caller->StartTask(Api::GetData(server.Url("/gateway/init"), Into(d)));
  ASSERT_TRUE(h.WaitFor([&] { return d.calls == 2; }));
  // The two requests race; the payment initiation is the POST.
  auto sent = server.RequestsTo("/gateway/init");
  ASSERT_EQ(sent.size(), 2u);
  RecordedRequest r = sent[0].method == "POST" ? sent[0] : sent[1];
  EXPECT_EQ(r.method, "POST");
  // Compared as text and not as parsed JSON, so spacing and the order of the fields count too. The
  // amount, handed over as a text, stands in the body as a number without quotes.
  EXPECT_EQ(
      r.body,
      "{\"receiverWalletId\": \"773237a0fecd4ff15abe0866\",\"token\": \"TND\",\"amount\": 12500,"
      "\"type\": \"immediate\",\"acceptedPaymentMethods\": [\"wallet\", \"bank_card\", "
      "\"e-DINAR\"],"
      "\"lifespan\": 10,\"webhook\": \"https://kivo.example/app/payment/notification\","
      "\"silentWebhook\": true}");
  EXPECT_EQ(r.Header("x-api-key"), "23e506614288926cd99217ad:v6zZ345KFOnYFYAZr0fBMvIml3Nx");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  // The gateway gets its own key and must not be sent the player's token.
  EXPECT_FALSE(r.Header("Authorization").has_value());
  EXPECT_EQ(d.text, ApiText());
  // The GET beside it carries the player's token and fails as well, so the log is searched for
  // both secrets. The key is looked for by the part after its colon, which would also find it
  // where it was logged in part.
  for (const LogLine& line : h.log().Lines()) {
    EXPECT_EQ(line.text.find("v6zZ345KFOnYFYAZr0fBMvIml3Nx"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("tok-secret"), std::string::npos) << line.text;
  }
}

}  // namespace
}  // namespace kivo::test
