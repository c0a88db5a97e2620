#include "engine/net/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "engine/runtime/component.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/worker_pool.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::net {
namespace {

using test::ScriptedAnswer;

// Awaits one request in a task, as the awaitable backend calls do.
class Awaiter : public Component {
  KIVO_COMPONENT(Awaiter)
 public:
  std::optional<HttpResponse> result;
  double resolvedAt = -1;
  void Begin(HttpClient& http, HttpRequest request) {
    StartTask([](Awaiter* self, HttpClient* http, HttpRequest request) -> Task<> {
      HttpResponse r = co_await http->Send(std::move(request));
      self->result = std::move(r);
      self->resolvedAt = self->world().time().unscaledTime;
    }(this, &http, std::move(request)));
  }
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Settings::Current(); }
  void TearDown() override { Settings::Install(saved_); }

  HttpResponse Run(HttpRequest request) {
    std::optional<HttpResponse> out;
    http.Send(std::move(request), [&](const HttpResponse& r) { out = r; });
    EXPECT_TRUE(h.WaitFor([&] { return out.has_value(); }));
    return out.value_or(HttpResponse{});
  }

  test::ScriptedServer server;
  test::Harness h;
  HttpClient& http = HttpClient::For(h.world());
  Settings saved_;
};

TEST_F(HttpClientTest, RequestsArriveAsSent) {
  server.OnPrefix("*", "/echo",
                  {.status = 200, .body = "answer \xC3\xA9", .contentType = "text/plain"});
  const std::string json = R"({"name":"Zoé","note":"a \"quoted\" text","n":12})";
  struct Case {
    HttpMethod method;
    std::string target;
    std::vector<HttpHeader> headers;
    std::string body;
  };
  const Case cases[] = {
      {HttpMethod::Get, "/echo/list/FR?page=2&size=10", {{"Authorization", "Bearer tok.en-1"}}, ""},
      {HttpMethod::Post, "/echo/post", {{"Content-Type", "application/json"}}, json},
      {HttpMethod::Post, "/echo/raw", {}, "plain=1"},
      {HttpMethod::Put,
       "/echo/put",
       {{"Content-Type", "application/json"}, {"x-api-key", "ab:cd"}},
       json},
      {HttpMethod::Delete, "/echo/del", {}, ""},
      {HttpMethod::Post,
       "/echo/big",
       {{"Content-Type", "application/json"}},
       std::string(200000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    server.ClearRequests();
    HttpResponse r = Run(
        {.method = c.method, .url = server.Url(c.target), .headers = c.headers, .body = c.body});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "answer \xC3\xA9");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(server.RequestCount(), 1u);
    test::RecordedRequest got = server.Requests()[0];
    EXPECT_EQ(got.method, MethodName(c.method));
    EXPECT_EQ(got.path + (got.query.empty() ? "" : "?" + got.query), c.target);
    EXPECT_EQ(got.body, c.body);
    for (const auto& hd : c.headers) EXPECT_EQ(got.Header(hd.name), hd.value) << hd.name;
    EXPECT_FALSE(got.Header("Expect").has_value());
  }
  // HEAD gets the status and no body.
  HttpResponse head = Run({.method = HttpMethod::Head, .url = server.Url("/echo/head")});
  EXPECT_TRUE(head.ok) << head.error;
  EXPECT_EQ(head.body, "");
}

TEST_F(HttpClientTest, EmptyBearerStillSendsTheHeader) {
  server.On("GET", "/me", {.body = "{}"});
  Run({.url = server.Url("/me"), .headers = {{"Authorization", "Bearer "}}});
  auto got = server.Requests().at(0);
  // The test server trims trailing blanks and drops empty values; the header must arrive.
  ASSERT_TRUE(got.Header("Authorization").has_value());
  EXPECT_EQ(got.Header("Authorization")->substr(0, 6), "Bearer");
}

TEST_F(HttpClientTest, ErrorStatusIsAFailureThatKeepsTheBody) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {401, R"({"message":"Unauthorized access"})", "HTTP/1.1 401 Unauthorized"},
      {404, "", "HTTP/1.1 404 Not Found"},
      {500, "<html>oops</html>", "HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server.On("POST", "/fail", {.status = c.status, .body = c.body});
    HttpResponse r = Run({.method = HttpMethod::Post, .url = server.Url("/fail"), .body = "{}"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.error, c.error);
  }
  server.On("GET", "/odd", {.status = 399, .body = "fine"});
  EXPECT_TRUE(Run({.url = server.Url("/odd")}).ok);
}

TEST_F(HttpClientTest, TransportFailuresCarryCurlsDescription) {
  int closedPort;
  {
    test::ScriptedServer gone;
    closedPort = gone.port();
  }
  HttpResponse refused = Run({.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x"});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.status, 0);
  EXPECT_NE(refused.error.find("Couldn't connect to server"), std::string::npos) << refused.error;

  server.On("GET", "/drop", {.drop = true});
  HttpResponse dropped = Run({.url = server.Url("/drop")});
  EXPECT_FALSE(dropped.ok);
  EXPECT_NE(dropped.error.find("transfer closed"), std::string::npos) << dropped.error;

  struct Case {
    std::string url;
    std::string fragment;
  };
  const Case refusedAtStart[] = {
      {"", "URL"},
      {"file:///etc/passwd", "Protocol"},
  };
  for (const Case& c : refusedAtStart) {
    HttpResponse r = Run({.url = c.url});
    EXPECT_FALSE(r.ok) << c.url;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.url << ": " << r.error;
  }
  // A line break in a header would smuggle a second header.
  HttpResponse smuggled =
      Run({.url = server.Url("/drop"), .headers = {{"Authorization", "Bearer a\r\nX-Admin: 1"}}});
  EXPECT_FALSE(smuggled.ok);
  EXPECT_EQ(smuggled.error, "Invalid request header");
}

// A self-signed certificate for 127.0.0.1, made in memory: no trusted CA signed it.
struct SelfSigned {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  SelfSigned() {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST_F(HttpClientTest, UntrustedTlsPeersAreRefused) {
  SelfSigned identity;
  httplib::SSLServer tls(identity.cert, identity.key);
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secret", "text/plain");
  });
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  HttpResponse r = Run({.url = "https://127.0.0.1:" + std::to_string(port) + "/"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, "");
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  tls.stop();
  serving.join();
}

TEST_F(HttpClientTest, HeldAnswerResolvesOnlyAfterReleaseWithoutRealWaiting) {
  server.On("GET", "/slow", {.body = "late", .hold = true});
  auto* awaiter = h.world().CreateObject("A")->AddComponent<Awaiter>();
  awaiter->Begin(http, {.url = server.Url("/slow")});
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  h.Advance(12);  // twelve virtual seconds cost nothing real
  EXPECT_FALSE(awaiter->result.has_value());
  EXPECT_EQ(http.InFlight(), 1u);
  double releasedAt = h.world().time().unscaledTime;
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return awaiter->result.has_value(); }));
  EXPECT_TRUE(awaiter->result->ok);
  EXPECT_EQ(awaiter->result->body, "late");
  EXPECT_GE(awaiter->resolvedAt, releasedAt);
  EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(HttpClientTest, TotalTimeoutEndsAHeldAnswerAsAFailure) {
  Settings s;
  s.Set("transferTimeout", "1");
  Settings::Install(s);
  server.On("GET", "/never", {.hold = true});
  HttpResponse r = Run({.url = server.Url("/never")});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
  server.Release();
}

TEST_F(HttpClientTest, AnswersOverTheLimitFailWhileArriving) {
  Settings s;
  s.Set("maxTextAnswer", "1000");
  s.Set("maxPictureAnswer", "4000");
  Settings::Install(s);
  struct Case {
    const char* name;
    size_t size;
    bool chunked;
    HttpResultKind kind;
    bool ok;
  };
  const Case cases[] = {
      {"text at the limit", 1000, false, HttpResultKind::Text, true},
      {"text over, length known", 1001, false, HttpResultKind::Text, false},
      {"text over, length unknown", 2000, true, HttpResultKind::Text, false},
      {"picture under its own limit", 2000, false, HttpResultKind::Bytes, true},
      {"picture over, length unknown", 300000, true, HttpResultKind::Bytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.On("GET", "/big", {.body = std::string(c.size, 'p'), .chunked = c.chunked});
    HttpResponse r = Run({.url = server.Url("/big"), .kind = c.kind});
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (c.ok) {
      EXPECT_EQ(r.body.size(), c.size);
    } else {
      EXPECT_EQ(r.body, "");
      EXPECT_NE(r.error.find("limit"), std::string::npos) << r.error;
    }
  }
}

TEST_F(HttpClientTest, SettingsThatAreNotPositiveNumbersFallBackToDefaults) {
  Settings s;
  s.Set("transferTimeout", "soon");
  s.Set("maxTextAnswer", "-5");
  s.Set("maxPictureAnswer", "2048");
  Settings::Install(s);
  HttpLimits l = HttpLimits::FromSettings();
  EXPECT_EQ(l.timeoutSeconds, 60);
  EXPECT_EQ(l.maxTextAnswer, 16u << 20);
  EXPECT_EQ(l.maxPictureAnswer, 2048u);
}

TEST_F(HttpClientTest, CancelledRequestsAndDestroyedOwnersNeverCallBack) {
  server.OnPrefix("GET", "/held", {.body = "x", .hold = true});
  int calls = 0;
  HttpRequestHandle cancelled =
      http.Send({.url = server.Url("/held/1")}, [&](const HttpResponse&) { ++calls; });
  Object* screen = h.world().CreateObject("Screen");
  auto* owner = screen->AddComponent<Awaiter>();
  http.Send(
      {.url = server.Url("/held/2")}, [&](const HttpResponse&) { ++calls; }, owner->Life().Token());
  auto* awaiter = h.world().CreateObject("B")->AddComponent<Awaiter>();
  awaiter->Begin(http, {.url = server.Url("/held/3")});
  Future<HttpResponse> aborted = http.Send({.url = server.Url("/held/4")});
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 4; }));
  EXPECT_EQ(http.InFlight(), 4u);

  http.Cancel(cancelled);
  h.world().Destroy(screen);
  h.world().Destroy(&awaiter->object());  // its task goes, and with it the await
  h.Step();
  h.Step();
  EXPECT_EQ(http.InFlight(), 2u);  // the awaited one and the plain future remain
  http.CancelAll();
  ASSERT_TRUE(aborted.Ready());
  EXPECT_FALSE(aborted.Value().ok);
  EXPECT_EQ(aborted.Value().error, "Request cancelled");
  EXPECT_EQ(http.InFlight(), 0u);

  server.Release();
  for (int i = 0; i < 20; ++i) {
    h.Step();
    http.WaitForActivity(5);
  }
  EXPECT_EQ(calls, 0);
}

// The frame loop's idle wait hands an answer to the task awaiting it as it arrives: here no
// frame runs at all, so only the wait itself can have delivered it.
TEST_F(HttpClientTest, AnAnswerIsTakenDuringTheIdleWait) {
  server.On("GET", "/quick", {.body = "q"});
  auto* awaiter = h.world().CreateObject("A")->AddComponent<Awaiter>();
  awaiter->Begin(http, {.url = server.Url("/quick")});
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!awaiter->result && Clock::now() < end)
    http.IdleUntil(Clock::now() + std::chrono::milliseconds(200),
                   [this] { h.world().TakeAnswers(); });
  ASSERT_TRUE(awaiter->result.has_value());
  EXPECT_TRUE(awaiter->result->ok);
  EXPECT_EQ(awaiter->result->body, "q");
  EXPECT_EQ(http.InFlight(), 0u);
}

// A worker's result wakes the idle wait as an answer does, with no transfer under way: the
// wait hands over to the main loop before its deadline.
TEST_F(HttpClientTest, AWorkersResultWakesTheIdleWait) {
  std::atomic<bool> done{false};
  bool seen = false;
  SetAfterEachJob([this] { http.Wake(); });
  RunOffMainLoop([&done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
  });
  using Clock = std::chrono::steady_clock;
  http.IdleUntil(Clock::now() + std::chrono::milliseconds(1500), [&] { seen = seen || done; });
  SetAfterEachJob(nullptr);
  EXPECT_TRUE(seen);
}

TEST_F(HttpClientTest, ACallbackMaySendTheNextRequest) {
  server.On("GET", "/first", {.body = "1"});
  server.On("GET", "/second", {.body = "2"});
  std::string seen;
  http.Send({.url = server.Url("/first")}, [&](const HttpResponse& r) {
    seen += r.body;
    EXPECT_EQ(http.InFlight(), 0u);  // the one being delivered no longer counts
    http.Send({.url = server.Url("/second")}, [&](const HttpResponse& r2) { seen += r2.body; });
  });
  ASSERT_TRUE(h.WaitFor([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, "12");
}

TEST_F(HttpClientTest, WorldGoingAwayDropsTransfersWithoutCallingBack) {
  server.On("GET", "/held", {.hold = true});
  bool called = false;
  {
    World world;
    HttpClient& client = HttpClient::For(world);
    client.Send({.url = server.Url("/held")}, [&](const HttpResponse&) { called = true; });
    for (int i = 0; i < 1000 && server.HeldCount() == 0; ++i) {
      world.Step();
      client.WaitForActivity(5);
    }
    ASSERT_EQ(server.HeldCount(), 1u);
  }
  server.Release();
  EXPECT_FALSE(called);
  // A new world gets a client of its own.
  World next;
  EXPECT_EQ(HttpClient::For(next).InFlight(), 0u);
}

TEST_F(HttpClientTest, ManyParallelRequestsAllComplete) {
  server.OnPrefix("GET", "/item/", {.body = std::string(20000, 'i'), .contentType = "image/png"});
  constexpr int kRequests = 50;
  int done = 0, ok = 0;
  for (int i = 0; i < kRequests; ++i)
    http.Send({.url = server.Url("/item/" + std::to_string(i)), .kind = HttpResultKind::Bytes},
              [&](const HttpResponse& r) {
                ++done;
                ok += r.ok && r.body.size() == 20000;
              });
  EXPECT_EQ(http.InFlight(), static_cast<size_t>(kRequests));
  ASSERT_TRUE(h.WaitFor([&] { return done == kRequests; }));
  EXPECT_EQ(ok, kRequests);
  std::set<std::string> paths;
  for (const auto& r : server.Requests()) paths.insert(r.path);
  EXPECT_EQ(paths.size(), static_cast<size_t>(kRequests));
  EXPECT_EQ(http.InFlight(), 0u);
}

// A picture-heavy screen: pictures wait in their queue within the caps, per host and in all,
// while a backend call goes straight through.
TEST_F(HttpClientTest, PicturesQueueWithinTheCapsAndCallsNeverWaitBehindThem) {
  Settings s;
  s.Set("maxPictureConnections", "4");
  s.Set("maxHostConnections", "3");
  Settings::Install(s);
  server.OnPrefix("GET", "/media/", {.body = "picture", .contentType = "image/png", .hold = true});
  server.On("GET", "/app/loading", {.body = "{}"});
  const std::string other = "http://localhost:" + std::to_string(server.port());
  int delivered = 0, failed = 0;
  for (int i = 0; i < 30; ++i) {
    const std::string path = "/media/p" + std::to_string(i) + ".png";
    // The first twenty to one host, then ten to the same server under another name.
    http.Send({.url = i < 20 ? server.Url(path) : other + path, .kind = HttpResultKind::Bytes},
              [&](const HttpResponse& r) { r.ok ? ++delivered : ++failed; });
  }
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() >= 4; }));
  // A moment later still four: three to the first host, and one to the second, which the
  // first host's cap does not hold back.
  h.WaitFor([] { return false; }, 0.3);
  EXPECT_EQ(server.HeldCount(), 4u);
  EXPECT_EQ(http.Queued(), 26u);
  size_t toOther = 0;
  for (const auto& r : server.Requests())
    if (r.Header("Host").value_or("").starts_with("localhost")) ++toOther;
  EXPECT_EQ(toOther, 1u);

  HttpResponse call = Run({.url = server.Url("/app/loading")});
  EXPECT_TRUE(call.ok) << call.error;
  EXPECT_EQ(server.HeldCount(), 4u);

  while (delivered + failed < 30) {
    ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() > 0 || delivered + failed == 30; }));
    EXPECT_LE(server.HeldCount(), 4u);
    server.Release();
  }
  EXPECT_EQ(delivered, 30);
  EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(HttpClientTest, APicturesTimeOutStartsWhenItLeavesTheQueue) {
  Settings s;
  s.Set("maxPictureConnections", "2");
  Settings::Install(s);
  // Five rounds of two answers, 0.3 s each: the last ones leave the queue after more than
  // their own time-out, and still have all of it.
  server.OnPrefix("GET", "/media/",
                  {.body = "picture", .contentType = "image/png", .delaySeconds = 0.3});
  int delivered = 0;
  std::vector<std::string> errors;
  for (int i = 0; i < 10; ++i)
    http.Send({.url = server.Url("/media/p" + std::to_string(i)),
               .kind = HttpResultKind::Bytes,
               .timeoutSeconds = 1.0},
              [&](const HttpResponse& r) { r.ok ? ++delivered : (errors.push_back(r.error), 0); });
  ASSERT_TRUE(h.WaitFor([&] { return delivered + errors.size() == 10; }, 10));
  EXPECT_EQ(delivered, 10) << (errors.empty() ? "" : errors[0]);
}

}  // namespace
}  // namespace kivo::net
