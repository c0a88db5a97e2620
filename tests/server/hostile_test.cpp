// A hostile peer: deep and oversized bodies, development routes from outside, forged money
// requests, replayed tokens and inflated quiz reports.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/tables.h"
#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

using nlohmann::json;

// Builds a coin journal entry by plain concatenation, with nothing escaped, so op and description
// must hold no quote or backslash. The callers pass literals that keep to this.
std::string Journal(long long fee, const char* op, const std::string& description) {
  return "{\"fee\":" + std::to_string(fee) + ", \"paymentType\":\"KIVOCOIN\", \"operation\":\"" +
         op + "\", \"description\":\"" + description + "\"}";
}

// The ticket form of the journal entry. It carries no description, and the fee is again a bare
// JSON number.
std::string TicketBody(long long fee, const char* op) {
  return "{\"fee\":" + std::to_string(fee) + ", \"paymentType\":\"TICKET\", \"operation\":\"" + op +
         "\"}";
}

// A concrete path for a route pattern: every capture becomes a plain value.
std::string Concrete(std::string path) {
  // Each entry is searched for as literal text, not run as a regex. A capture spelled in a way
  // that is not listed here stays in the path as it is, so a route with a new kind of capture
  // needs a new entry.
  for (const char* group : {"([A-Za-z]{2})", "([^/]+)", "([^/]*)", "(.+)", "([0-9]+)",
                            "([0-9a-f]+)", "(success|failure)", "([A-Za-z0-9_-]+)\\.png"}) {
    std::string g = group;
    // The values fit the character class they stand in for, so that the path still matches its
    // route. The png entry includes the extension, so its value has to bring one along.
    std::string value = g == "([0-9]+)"                      ? "3"
                        : g == "([0-9a-f]+)"                 ? "abc"
                        : g == "(success|failure)"           ? "success"
                        : g.find("png") != std::string::npos ? "avatar_1.png"
                                                             : "EN";
    // Replaces every occurrence: "/x/([0-9]+)/([0-9]+)" becomes "/x/3/3". The loop ends because no
    // value contains the group it replaces.
    for (size_t at; (at = path.find(g)) != std::string::npos;) path.replace(at, g.size(), value);
  }
  return path;
}

// The route list is read from the server itself, so a newly listed route is covered without
// touching this test. Each route gets both bodies, one nested through objects and one through
// arrays.
TEST_F(ServerTest, ADeepBodyToEveryRouteIsRefusedWithoutACrash) {
  // 120,000 nested objects (about 720 KB): under the body limit, far over the nesting limit.
  std::string deep;
  for (int i = 0; i < 120000; ++i) deep += "{\"a\":";
  // The closing braces match the opening ones, so the text is well-formed JSON and its depth is
  // what stands out. Size: 120,000 times 5 bytes to open, 1 for the number, 120,000 to close,
  // 720,001 in all.
  deep += "1" + std::string(120000, '}');
  std::string arrays = std::string(200000, '[') + std::string(200000, ']');
  json routes = Get("/dev/routes").Json();
  // Without this check an empty or shortened list would let the loop below pass while testing
  // little or nothing.
  ASSERT_GT(routes.size(), 60u);
  for (const json& r : routes) {
    std::string path = Concrete(r["path"]);
    for (const std::string* body : {&deep, &arrays}) {
      // A new connection for each request, so that unread body bytes of one cannot be taken for
      // the start of the next.
      httplib::Client client("127.0.0.1", server->Port());
      // A server that hangs shows up as a missing result after 20 seconds instead of blocking the
      // whole run.
      client.set_read_timeout(20, 0);
      httplib::Request req;
      req.method = r["method"];
      req.path = path;
      req.body = *body;
      req.headers.emplace("Content-Type", "application/json");
      // Signing in anew keeps each request independent of what earlier routes did to the session.
      // It also proves the server alive after the previous body, since SignIn expects a 200.
      req.headers.emplace("Authorization", "Bearer " + SignIn(kDemo));
      auto res = client.send(req);
      // A GET reads no body: the rest of the text is the connection's garbage, which may cut
      // the answer short; the server must live on all the same.
      if (req.method == "GET" && !res) continue;
      ASSERT_TRUE(res) << req.method << " " << path;
      // Anything below 500 passes, because a route that does not look at its body may well
      // succeed. The exact refusal is pinned down after the loop.
      EXPECT_LT(res->status, 500) << req.method << " " << path;
    }
  }
  EXPECT_EQ(Get("/health").status, 200);
  // A route that does read its body as JSON must answer 400 to the same text.
  EXPECT_EQ(Post("/dev/faults", deep).status, 400);
}

// Checks both sides of the limit: exactly kMaxJsonDepth levels parse, one more does not. Truncated
// text must come back as an empty result too, and ordinary nesting must still be read correctly.
TEST(JsonReader, RefusesNestingBeyondTheLimit) {
  std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  std::string over = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  EXPECT_TRUE(ParseJson(ok).has_value());
  EXPECT_FALSE(ParseJson(over).has_value());
  EXPECT_FALSE(ParseJson("{\"a\":").has_value());
  EXPECT_EQ(ParseJson(R"({"a":[1,{"b":2}]})")->at("a")[1]["b"], 2);
}

// A line break must come out as a backslash and a letter, so that a request cannot start a log
// line of its own. The backslash itself is doubled, which keeps a literal \n in the input distinct
// from an escaped line break.
TEST(ServerLog, EscapesControlCharacters) {
  EXPECT_EQ(LogSafe("GET /a\nforged line\r\x01\\"), "GET /a\\nforged line\\r\\x01\\\\");
}

// Opens a TCP connection to the loopback address and returns its descriptor, which the caller must
// close, or -1 on failure.
int Connect(int port, int receiveSeconds = 20) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed socket() ends up here as well, since connect() refuses descriptor -1.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Bounds each blocking recv, so RawStatus cannot wait forever for a silent server. ClosedWithin
  // does not depend on it, as it reads without blocking.
  timeval tv{receiveSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// A raw connection that sends `request` and reads the status line of the answer.
std::string RawStatus(int port, const std::string& request) {
  int fd = Connect(port);
  // An empty string matches no expected status line, so a failed connection fails the calling
  // test.
  if (fd < 0) return {};
  // send() may take only part of a large request, hence the loop. MSG_NOSIGNAL turns a closed
  // connection into an error return; otherwise SIGPIPE would end the test process.
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    // Stops sending but still goes on to read: a server that refuses a body early may have
    // answered before the rest was sent.
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  char buf[4096];
  while (answer.find("\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the server closed the connection; a negative value is an error or the receive
    // timeout.
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // If no line end arrived, find() gives npos and substr() returns whatever was received, possibly
  // nothing.
  return answer.substr(0, answer.find("\r\n"));
}

TEST_F(ServerTest, AChunkedBodyStopsAtTheLimit) {
  std::string head =
      "POST /app/client/checkEmail HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
      "Transfer-Encoding: chunked\r\n\r\n";
  // One chunk announced at 2 MiB; one byte past the limit is sent, and nothing is buffered past it.
  std::string over = head + "200000\r\n" + std::string((1 << 20) + 1, 'a');
  // The announced chunk is never completed, so the 413 has to come while the body is still open. A
  // server that waited for the end of the chunk would run into the receive timeout, and the result
  // would be empty.
  EXPECT_EQ(RawStatus(server->Port(), over), "HTTP/1.1 413 Payload Too Large");
  std::string small = head + "10\r\nnobody@kivo.test\r\n0\r\n\r\n";
  EXPECT_EQ(RawStatus(server->Port(), small), "HTTP/1.1 200 OK");
}

// A server whose limits are small enough to reach in a test.
struct TightServer {
  // Starts the server at once. A constructor cannot use ASSERT macros, so the outcome is kept in
  // ok and error, and each test must check ok before it uses the server.
  TightServer() {
    Options options;
    options.fastHash = true;
    options.threads = 8;
    options.maxPeerConnections = 3;
    options.requestSeconds = 1;
    options.idleSeconds = 1;
    server = std::make_unique<Server>(options);
    ok = server->Start(&error);
  }
  std::unique_ptr<Server> server;
  std::string error;
  bool ok = false;
};

// True when the server closes `fd` (or resets it) within `limit`, without answering.
bool ClosedWithin(int fd, std::chrono::seconds limit, std::string* answer) {
  auto until = std::chrono::steady_clock::now() + limit;
  char buf[256];
  while (std::chrono::steady_clock::now() < until) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    // Zero is an orderly close. A negative result counts as closed too, for example after a reset,
    // unless errno says that there is merely nothing to read yet. errno means something only when
    // n is negative, hence the order of the tests.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    if (n > 0) answer->append(buf, static_cast<size_t>(n));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Fills the limit of three connections, checks that a fourth is turned away, then lets the idle
// ones expire and checks that a new request is served.
TEST(ConnectionLimits, APeerHoldsABoundedNumberOfConnections) {
  TightServer tight;
  ASSERT_TRUE(tight.ok) << tight.error;
  int port = tight.server->Port();
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(Connect(port));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the three are admitted first
  // Connecting still succeeds, because the kernel completes the handshake for a listening socket.
  // The refusal shows only as a close afterwards.
  int fourth = Connect(port);
  ASSERT_GE(fourth, 0);
  std::string answer;
  EXPECT_TRUE(ClosedWithin(fourth, std::chrono::seconds(5), &answer));
  ::close(fourth);
  // Idle connections are dropped in time, and the peer is served again.
  for (int fd : idle) {
    // The idle limit is 1 second, so 10 seconds leaves ample room on a slow machine.
    EXPECT_TRUE(ClosedWithin(fd, std::chrono::seconds(10), &answer));
    ::close(fd);
  }
  // The string was shared by all four connections, so none of them received a single byte before
  // it was closed.
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(RawStatus(port, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), "HTTP/1.1 200 OK");
}

// Sends complete headers that promise 100 body bytes and then feeds the body slowly. The gaps of
// 200 ms stay below the idle limit of 1 second, so it falls to the limit on the whole request to
// end it.
TEST(ConnectionLimits, ARequestThatDripsInIsDropped) {
  TightServer tight;
  ASSERT_TRUE(tight.ok) << tight.error;
  int fd = Connect(tight.server->Port());
  ASSERT_GE(fd, 0);
  std::string drip =
      "POST /app/client/checkEmail HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n";
  ::send(fd, drip.data(), drip.size(), MSG_NOSIGNAL);
  // One body byte every 200 ms would take 20 s; the server cuts it after its request time.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool closed = false;
  std::string answer;
  // At one byte per 200 ms, 10 seconds allow about 50 of the 100 bytes. The body therefore cannot
  // complete, and the loop ends by a close or by the deadline.
  while (!closed && std::chrono::steady_clock::now() < until) {
    // Sending fails once the server has closed its end and the connection has been reset.
    // MSG_NOSIGNAL makes that an error return here, not a signal.
    if (::send(fd, "a", 1, MSG_NOSIGNAL) < 0) closed = true;
    closed = closed || ClosedWithin(fd, std::chrono::seconds(0), &answer);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ::close(fd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(answer.find("200 OK"), std::string::npos);
}

TEST_F(ServerTest, DevelopmentRoutesAnswerLocalProgramsOnly) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  } cases[] = {
      {{}, 200},
      {{{"Host", "localhost:80"}}, 200},
      {{{"Host", "[::1]:8080"}}, 200},
      {{{"Host", "evil.example"}}, 403},
      {{{"Host", "127.0.0.1.evil.example:80"}}, 403},
      {{{"Origin", "http://127.0.0.1"}}, 403},
      {{{"Origin", "null"}}, 403},
  };
  for (const Case& c : cases) {
    for (const char* path : {"/dev/routes", "/dev/mailbox?email=demo@kivo.test", "/dev/settings"})
      EXPECT_EQ(Call("GET", path, {}, {}, "application/json", c.headers).status, c.status) << path;
  }
  // A peer that is not on this machine (the socket's address, not a header).
  for (const char* peer : {"10.0.0.5", "::ffff:192.168.1.2", "2001:db8::1"}) {
    // Calls the handler directly, because a real connection from this test would have a loopback
    // peer. The second address is an IPv4 address in its IPv6-mapped form, which must not pass as
    // local.
    Request req;
    req.method = "GET";
    req.path = "/dev/settings";
    req.peer = peer;
    EXPECT_EQ(Handle(server->Ctx(), req).status, 403) << peer;
  }
}

// Runs a server without setting dev, unlike the fixture, and with a database on disk. Development
// paths must then look like unknown ones, and outgoing mail must land in mail.txt beside the
// database.
TEST(ProductionServer, HasNoDevelopmentRoutesAndMailsToAnOwnerOnlyFile) {
  namespace fs = std::filesystem;
  // The process id keeps runs that overlap from sharing a directory.
  fs::path dir = fs::temp_directory_path() / ("kivo-mail-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Options options;
  options.seed = true;
  options.fastHash = true;
  options.threads = 8;
  options.db = (dir / "server.sqlite3").string();
  Server server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  httplib::Client client("127.0.0.1", server.Port());
  // The last path is not a development route the other tests use; it gets the same 404 as the real
  // names.
  for (const char* path :
       {"/dev/routes", "/dev/mailbox?email=demo@kivo.test", "/dev/settings", "/dev/anything"})
    EXPECT_EQ(client.Get(path)->status, 404) << path;
  for (const char* path : {"/dev/faults", "/dev/reset", "/dev/clock", "/dev/expire-token"})
    EXPECT_EQ(client.Post(path, "{}", "application/json")->status, 404) << path;
  // Ordinary routes still answer, so the 404s above do not come from a server that refuses
  // everything.
  EXPECT_EQ(client.Get("/health")->status, 200);
  EXPECT_EQ(client.Get("/media/avatar_1.png")->status, 200);

  ASSERT_EQ(
      client
          .Post("/api/auth/clientRegister",
                json{{"email", "mail@kivo.test"}, {"password", "secret123"}, {"nickName", "mailer"}}
                    .dump(),
                "application/json")
          ->status,
      201);
  ASSERT_EQ(client
                .Post("/api/verifyMail/sendResetCode", R"({"email":"mail@kivo.test"})",
                      "application/json")
                ->status,
            200);
  // Stopped before the file is examined, so the server is no longer running while its mail is
  // read.
  server.Stop();
  fs::path mail = dir / "mail.txt";
  ASSERT_TRUE(fs::exists(mail));
  struct stat st {};
  ASSERT_EQ(::stat(mail.c_str(), &st), 0);
  // The mask keeps just the permission bits: 0600 is read and write for the owner and nothing for
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(mail);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("To: mail@kivo.test"), std::string::npos);
  EXPECT_NE(text.find("Code: "), std::string::npos);
  fs::remove_all(dir);
}

// Adds a signed-in demo client and the steps of a payment. InitPayment creates one at the gateway
// and Pay confirms it. Balances are read back from the server each time, so the tests compare what
// it holds and not what an earlier answer claimed.
class MoneyTest : public ServerTest {
 protected:
  // The base must run first: signing in needs the server it starts.
  void SetUp() override {
    ServerTest::SetUp();
    token = SignIn(kDemo);
  }
  json Balances() { return Get("/app/client", token).Json(); }
  std::string PaymentBody(long long millimes, const std::string& clientId) {
    json s = Get("/dev/settings").Json();
    // The client to credit is named only in the webhook's query. An empty clientId leaves the
    // query out, which gives a payment that names nobody.
    std::string webhook = s["gatewayWebhookUrl"].get<std::string>() +
                          (clientId.empty() ? "" : "?clientId=" + clientId);
    return json{{"receiverWalletId", s["gatewayWalletId"]},
                {"token", "TND"},
                {"amount", millimes},
                {"type", "immediate"},
                {"acceptedPaymentMethods", {"bank_card"}},
                {"lifespan", 10},
                {"webhook", webhook},
                {"silentWebhook", true}}
        .dump();
  }
  // Authorised by the gateway's API key instead of a client token. The raw answer is returned so
  // that a test can check a refused amount as well as go on to pay.
  Answer InitPayment(long long millimes, const std::string& clientId) {
    std::string key = Get("/dev/settings").Json()["gatewayApiKey"];
    return Call("POST", "/gateway/api/v2/payments/init-payment", PaymentBody(millimes, clientId),
                "", "application/json", {{"x-api-key", key}});
  }
  void Pay(const Answer& init) {
    // payUrl is absolute, while Post takes a path, so the leading base is cut off. The HTTP client
    // does not follow redirects by default, which is why the 303 itself can be checked.
    std::string url = init.Json()["payUrl"];
    ASSERT_EQ(Post(url.substr(base.size()) + "/confirm", "").status, 303);
  }
  std::string token;
};

// A conversion must match a listed pack on both sides. With 10 tickets for 100 coins listed, one
// coin more or one ticket less is refused.
TEST_F(MoneyTest, ConversionsOnlyAtAListedPacksRate) {
  std::string path = std::string("/app/client/convert/") + kDemoId;
  for (const char* forged : {R"({"ticketNumber":1,"kivoCoinNumber":10000000})",
                             R"({"ticketNumber":10,"kivoCoinNumber":101})",
                             R"({"ticketNumber":9,"kivoCoinNumber":100})"})
    EXPECT_EQ(Put(path, forged, token).status, 400) << forged;
  // The demo client starts with 1000 coins, and the three refused requests must leave them
  // untouched.
  EXPECT_EQ(Balances()["balancePoint"], 1000);
  EXPECT_EQ(Put(path, R"({"ticketNumber":10,"kivoCoinNumber":100})", token).Json()["balancePoint"],
            1100);
}

TEST_F(MoneyTest, APaymentIsCreditedOnceToTheClientItNames) {
  // No payment, a price no pack has, a payment of another client: no coins.
  EXPECT_FALSE(Put("/app/client/currency", Journal(1000000, "add", "Kivocoins Purchase"), token)
                   .Json()["applied"]
                   .get<bool>());
  // 1 millime is the price of no pack, so the payment is refused when it is created, before
  // anything could be paid.
  EXPECT_EQ(InitPayment(1, kDemoId).status, 400);
  std::string other = NewPlayer("payer@kivo.test", "payer1");
  std::string otherId = Get("/app/client", other).Json()["id"];
  Pay(InitPayment(5000, otherId));
  EXPECT_EQ(Get("/app/client", other).Json()["balancePoint"], 200 + 500);  // welcome + payment
  // The demo client claims the 500 coins that the other player paid for. The entry is answered but
  // not applied, and the balance stays at 1000.
  json mine = Put("/app/client/currency", Journal(500, "add", "Kivocoins Purchase"), token).Json();
  EXPECT_FALSE(mine["applied"].get<bool>());
  EXPECT_EQ(mine["balancePoint"], 1000);
  // A payment that names nobody credits nobody.
  Pay(InitPayment(10000, ""));
  EXPECT_EQ(Balances()["balancePoint"], 1000);
  // The own payment: its pack's coins at once; the journal entry for it is an echo, once; a
  // larger claimed amount is no echo of it.
  Answer init = InitPayment(10000, kDemoId);
  Pay(init);
  // The pack for 10000 millimes gives 1100 coins: 1000 + 1100 = 2100, credited by the payment
  // without any journal entry.
  EXPECT_EQ(Balances()["balancePoint"], 2100);
  // Confirming the same payment again is answered with the same redirect, but the balance checked
  // next must not move.
  EXPECT_EQ(
      Post(init.Json()["payUrl"].get<std::string>().substr(base.size()) + "/confirm", "").status,
      303);
  EXPECT_EQ(Balances()["balancePoint"], 2100);
  EXPECT_FALSE(Put("/app/client/currency", Journal(5000, "add", "Kivocoins Purchase"), token)
                   .Json()["applied"]
                   .get<bool>());
  // Here applied means that the entry was matched to the payment, not that coins were added: the
  // balance is still 2100 at the end. The match is used up, so the identical entry after it is
  // refused.
  EXPECT_TRUE(Put("/app/client/currency", Journal(1100, "add", "Kivocoins Purchase"), token)
                  .Json()["applied"]
                  .get<bool>());
  EXPECT_FALSE(Put("/app/client/currency", Journal(1100, "add", "Kivocoins Purchase"), token)
                   .Json()["applied"]
                   .get<bool>());
  EXPECT_EQ(Balances()["balancePoint"], 2100);
}

TEST_F(MoneyTest, PrizesComeFromTheGamesTablesInTheirCurrency) {
  struct Case {
    const char* game;
    long long prize;
    int status;
  } cases[] = {
      {"Kivo Wheel", 1000, 400},    {"Kivo Wheel", 7, 400},      {"Kivo Wheel", -1, 400},
      {"Scratch and win", 10, 400},  // a wheel amount, not a scratch card's
      {"Scratch and win", 9, 200},  {"Scratch and win", 1, 200},  // coins, then a ticket
  };
  for (const Case& c : cases) {
    json body = {{"miniGameName", c.game}, {"priceWon", c.prize}};
    EXPECT_EQ(Put("/app/minigame", body.dump(), token).status, c.status)
        << c.game << " " << c.prize;
  }
  // Only the two accepted scratch prizes count: 1000 + 9 coins, and 20 + 1 tickets. The same
  // number can mean different currencies, which is why the server's table decides and not the
  // client.
  EXPECT_EQ(Balances()["balancePoint"], 1009);
  EXPECT_EQ(Balances()["balanceTicket"], 21);

  // The id follows the word client directly, without a slash.
  std::string tickets = std::string("/app/client") + kDemoId;
  // A coin piece leaves no ticket echo; a ticket piece leaves one, taken once.
  Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":10})", token);
  EXPECT_FALSE(Put(tickets, TicketBody(10, "add"), token).Json()["applied"].get<bool>());
  // On the wheel a prize of 2 is paid in tickets: 21 + 2 = 23. The journal entry afterwards is
  // accepted once and leaves the total at 23.
  Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":2})", token);
  EXPECT_EQ(Balances()["balanceTicket"], 23);
  EXPECT_TRUE(Put(tickets, TicketBody(2, "add"), token).Json()["applied"].get<bool>());
  EXPECT_FALSE(Put(tickets, TicketBody(2, "add"), token).Json()["applied"].get<bool>());
  json after = Balances();
  EXPECT_EQ(after["balanceTicket"], 23);
  EXPECT_EQ(after["balancePoint"], 1019);
  // Attempts are the server's: the third wheel attempt was the last.
  Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":5})", token);
  // The accepted spins were 10, 2 and 5. The refused prizes at the start of the test used up no
  // attempt, or the limit would have been reached earlier.
  EXPECT_EQ(Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":5})", token).status,
            409);
}

// The server books a charge or gift itself, and the client's journal entry for it is an echo that
// changes nothing. Once that echo is used, a further spending entry is charged in full, while a
// further gift entry is refused.
TEST_F(MoneyTest, EchoesAreTakenOnceAndCreditNothing) {
  json room = Get("/app/room/new/EN?page=0&size=50", token).Json()[12];
  std::string id = room["id"];
  long long fee = room["registerFeeCoin"];
  // Three participations leave one echo: the second genuine spending of the fee is charged.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Put("/app/room/participate/" + id, R"({"paymentType":"KIVOCOIN"})", token).status,
              200);
  // Repeated participation in the same room costs the fee once.
  EXPECT_EQ(Balances()["balancePoint"], 1000 - fee);
  Put("/app/client/currency", Journal(fee, "sub", "Brainko participation"), token);
  EXPECT_EQ(Balances()["balancePoint"], 1000 - fee);
  Put("/app/client/currency", Journal(fee, "sub", "Brainko participation"), token);
  EXPECT_EQ(Balances()["balancePoint"], 1000 - 2 * fee);

  long long before = Balances()["balancePoint"];
  Put(std::string("/app/minigame/refresh/") + kDemoId, "Scratch and win", token);
  Put("/app/client/currency", Journal(30, "sub", "Scratch Reset"), token);
  Put("/app/client/currency", Journal(30, "sub", "Scratch Reset"), token);
  // The refresh takes 30, the first entry is its echo, and the second is a spending of its own: 30
  // + 0 + 30 = 60.
  EXPECT_EQ(Balances()["balancePoint"], before - 60);

  json edit = {{"nickName", "KivoDemo"}, {"fullName", "Kivo Demo"}, {"phoneNumber", "21234567"},
               {"location", "Tunis"},    {"gender", "female"},      {"dateOfBirth", "1999-02-10"}};
  Put(std::string("/app/client/profile/") + kDemoId, edit.dump(), token);
  ASSERT_EQ(Get("/app/client/claimProfileGift", token).body, "Profile gift claimed");
  EXPECT_TRUE(Put("/app/client/currency", Journal(200, "add", "Profile gift claimed"), token)
                  .Json()["applied"]
                  .get<bool>());
  EXPECT_FALSE(Put("/app/client/currency", Journal(200, "add", "Profile gift claimed"), token)
                   .Json()["applied"]
                   .get<bool>());
  // The gift of 200 appears once although it was claimed and then journalled twice.
  EXPECT_EQ(Balances()["balancePoint"], before - 60 + 200);
}

TEST_F(MoneyTest, OneQuizReportPerLevelWithinWhatALevelGives) {
  // A quiz room the demo has not entered yet.
  std::string id;
  // Keeps the last room that matches. If none does, id stays empty and the check below stops the
  // test.
  for (const json& r : Get("/app/room/new/EN?page=0&size=100", token).Json())
    if (r["gameName"] == "Brainko" && !r["isPlayed"].get<bool>()) id = r["id"];
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(Put("/app/room/participate/" + id, R"({"paymentType":"KIVOCOIN"})", token).status, 200);
  std::string path = "/app/room/update-score/" + id;
  // The cases build on each other, so their order matters. currentLevel is the level reached: a 2
  // reports the result of level 1. A report with bonusLevel is counted apart from the plain one
  // for the same level, and also once.
  struct Case {
    const char* body;
    bool counted;
  } cases[] = {
      {R"({"details": {"score": 1001, "currentLevel": 2}})", false},  // more than a level gives
      {R"({"details": {"score": 300, "currentLevel": 3}})", false},   // skips level 1
      {R"({"details": {"score": 300, "currentLevel": 2}})", true},
      {R"({"details": {"score": 300, "currentLevel": 2}})", false},  // level 1 again
      {R"({"details": {"score": 50}})", false},                      // no level
      {R"({"details": {"score": 200, "currentLevel": 2, "bonusLevel": 0}})", true},
      {R"({"details": {"score": 200, "currentLevel": 2, "bonusLevel": 0}})",
       false},  // partner again
      {R"({"details": {"score": 1000, "currentLevel": 3}})", true},
  };
  long long total = 0;
  for (const Case& c : cases) {
    Answer a = Put(path, c.body, token);
    ASSERT_EQ(a.status, 200) << c.body;  // refusals are answered, so the client's queue drains
    // An answer without the ignored field counts as accepted, hence the default of false.
    EXPECT_EQ(a.Json().value("ignored", false), !c.counted) << c.body;
    if (c.counted) total += json::parse(c.body)["details"]["score"].get<long long>();
    // Refused reports also return the running total. It goes from 0 to 300, then 500, and ends at
    // 1500.
    EXPECT_EQ(a.Json()["score"], total) << c.body;
  }
  // Twenty replays of the last level change nothing.
  for (int i = 0; i < 20; ++i)
    Put(path, R"({"details": {"score": 1000, "currentLevel": 3}})", token);
  EXPECT_EQ(Get("/app/room/progress/" + id, token).Json()["score"], total);
}

// Loads the real tables first, then checks the parser on small ones written here.
TEST(MoneyTables, TheRepositorysTablesLoadAndBadOnesAreRefused) {
  std::string error;
  auto tables = LoadTables(KIVO_ASSETS_DIR "/data", error);
  ASSERT_TRUE(tables) << error;
  EXPECT_EQ(tables->miniGames.size(), 2u);
  // These four texts form a valid set. Each bad case below swaps exactly one of them, so a refusal
  // can be traced to that one change.
  const char* conv =
      R"({"packs":[{"amountBeforeConversion":10,"amountAfterConversion":100,"MoneyType":1}]})";
  const char* packs = R"({"packs":[{"costEnMillimes":5000,"amountToGet":500}]})";
  const char* wheel = R"({"miniGameName":"Kivo Wheel","numberOfAttempts":3,"refillCost":50,
                         "prizes":[{"amount":10,"currency":"COIN","weight":1},{"amount":20,"currency":"COIN","weight":0}]})";
  const char* scratch = R"({"miniGameName":"Scratch and win","numberOfAttempts":3,"refillCost":30,
                           "prizes":[{"amount":0,"currency":"NONE","weight":1}]})";
  auto good = ParseTables(conv, packs, wheel, scratch, error);
  ASSERT_TRUE(good) << error;
  // The wheel comes first in miniGames. Its prize of 10 has weight 1 and is found.
  EXPECT_NE(good->miniGames[0].Drawable(10), nullptr);
  EXPECT_EQ(good->miniGames[0].Drawable(20), nullptr);  // weight 0: never drawn, never accepted
  // The faults in order: two packs at one price, an amount of 2 in both coins and tickets, a wheel
  // refill at the scratch card's price of 30, a conversion that yields 0, and text that is not
  // JSON. A prize report carries only an amount, so one amount in two currencies could not be told
  // apart.
  struct Case {
    std::string conv, packs, wheel, scratch;
  } bad[] = {
      {conv,
       R"({"packs":[{"costEnMillimes":5000,"amountToGet":500},{"costEnMillimes":5000,"amountToGet":900}]})",
       wheel, scratch},
      {conv, packs, R"({"miniGameName":"Kivo Wheel","numberOfAttempts":3,"refillCost":50,
                       "prizes":[{"amount":2,"currency":"COIN","weight":1},{"amount":2,"currency":"TICKET","weight":1}]})",
       scratch},
      {conv, packs, R"({"miniGameName":"Kivo Wheel","numberOfAttempts":3,"refillCost":30,
                       "prizes":[{"amount":10,"currency":"COIN","weight":1}]})",
       scratch},
      {R"({"packs":[{"amountBeforeConversion":10,"amountAfterConversion":0,"MoneyType":1}]})",
       packs, wheel, scratch},
      {conv, packs, wheel, "[[["},
  };
  for (const Case& c : bad) {
    // Cleared each time, so that a message left from the previous case cannot satisfy the check
    // that this one reported an error.
    error.clear();
    EXPECT_FALSE(ParseTables(c.conv, c.packs, c.wheel, c.scratch, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kivo::server::testing
