/*
 * Signs a player in through the browser with OAuth's authorization code flow and PKCE, ending in
 * an ID token. SignIn opens a loopback listener, starts a worker in Run and opens the authorize
 * address; the redirect reaches the listener, and Run checks its state and trades the code and
 * verifier for the token. A shared Flow carries the secrets, descriptors and cancel flag between
 * the two threads. A new SignIn, SignOut or destruction cancels and joins the previous worker
 * first. The headless variant keeps this path but puts a thread that posts the approval in the
 * browser's place.
 */
#include "engine/platform/google_sign_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"

namespace kivo {

namespace pkce {

namespace {

// SHA-256's round constants, one for each of the 64 rounds in Sha256. They are fixed by the
// standard: a changed word gives digests that no other implementation agrees with.
constexpr std::array<uint32_t, 64> kK = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value; the calls here
// use 2 to 25.
uint32_t Rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// Takes both the URL-safe pair (- and _) and the standard pair (+ and /) for 62 and 63; -1 marks a
// character outside the alphabet.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '+') return 62;
  if (c == '_' || c == '/') return 63;
  return -1;
}

// Collects 6 bits per character and emits a byte whenever 8 are there. "QUI" gives 18 bits: the
// bytes "AB" and 2 left over, which are dropped. On a bad character it returns false with the
// bytes decoded so far still in out.
bool Base64UrlDecode(std::string_view text, std::string& out) {
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = Base64Value(c);
    if (v < 0) return false;
    // Old bits shifted out at the top are already written; at most 13 low bits are still in use.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  return true;
}

}  // namespace

// Returns the digest as 32 raw bytes, not as hex text; Challenge encodes those bytes directly.
std::string Sha256(std::string_view data) {
  std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string msg(data);
  const uint64_t bitLength = static_cast<uint64_t>(data.size()) * 8;
  // Padding is one 0x80 byte, zeros up to 56 modulo 64, then the bit length in 8 big-endian bytes.
  // A 3-byte message fills one block of 64; a 56-byte one has no room left for the length and
  // takes two.
  msg.push_back(static_cast<char>(0x80));
  while (msg.size() % 64 != 56) msg.push_back('\0');
  for (int i = 7; i >= 0; --i) msg.push_back(static_cast<char>((bitLength >> (i * 8)) & 0xff));
  for (size_t chunk = 0; chunk < msg.size(); chunk += 64) {
    std::array<uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
      // Read as unsigned bytes: a plain char of 0x80 or more could be negative and its sign would
      // spill into the higher bits of the word.
      const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + chunk + i * 4);
      w[i] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Without a reference these are copies, so h keeps the state from before the block for the
    // additions after the rounds.
    auto [a, b, c, d, e, f, g, hh] = h;
    for (int i = 0; i < 64; ++i) {
      uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
      uint32_t ch = (e & f) ^ (~e & g);
      // Sums wrap modulo 2^32, which the algorithm relies on; the words must stay unsigned 32-bit.
      uint32_t t1 = hh + s1 + ch + kK[i] + w[i];
      uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
      uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      uint32_t t2 = s0 + maj;
      // Shifted from the last variable to the first, so each takes its neighbour's value from
      // before this round.
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
  }
  std::string out;
  // Most significant byte first, whatever the byte order of the machine.
  for (uint32_t v : h)
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (i * 8)) & 0xff));
  return out;
}

// Writes no '=' padding. 32 bytes are 256 bits: 42 full characters and 4 bits over, so 43
// characters; 16 bytes give 22.
std::string Base64Url(std::string_view data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : data) {
    acc = (acc << 8) | c;
    bits += 8;
    // A loop, as one byte can complete two characters: each third byte finds 4 bits waiting, which
    // makes 12.
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 0x3f]);
    }
  }
  // The last bits are moved to the top of their 6-bit group and filled with zeros.
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3f]);
  return out;
}

// The S256 challenge: the hash is taken over the verifier's text as it is sent later, not over the
// random bytes behind it.
std::string Challenge(std::string_view verifier) {
  return Base64Url(Sha256(verifier));
}

// Decodes the part between the first two dots. A missing dot or a bad character gives an empty
// string, which the JSON parser in SignInWithCredential then rejects.
std::string JwtPayload(std::string_view jwt) {
  size_t first = jwt.find('.');
  if (first == std::string_view::npos) return {};
  size_t second = jwt.find('.', first + 1);
  if (second == std::string_view::npos) return {};
  std::string out;
  if (!Base64UrlDecode(jwt.substr(first + 1, second - first - 1), out)) return {};
  return out;
}

}  // namespace pkce

namespace {

// Gives exactly n bytes or an empty string, never a shorter one; SignIn tests for empty before it
// uses them.
std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = getrandom(out.data() + got, n - got, 0);
    if (r <= 0) {
      // getrandom may return fewer bytes than asked or be interrupted by a signal; both go round
      // again for the rest.
      if (r < 0 && errno == EINTR) continue;
      return {};
    }
    got += static_cast<size_t>(r);
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and the shift below must give an
  // index from 0 to 15. "a b" becomes "a%20b".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Form decoding: '+' is a space and "%41" is "A". A '%' without two hex digits after it stays as
// it stands, so "%4" remains "%4".
std::string UrlDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      auto hex = [](char h) {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      int hi = i + 1 < text.size() ? hex(text[i + 1]) : -1;
      int lo = i + 2 < text.size() ? hex(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        out.push_back(c);
        // Only the '%' is consumed here; the characters after it go through the loop on their own.
        continue;
      }
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Splits before decoding, so an encoded '&' or '=' stays inside its value. For a repeated name the
// last one wins: "a=1&b&a=2" gives a = "2" and b = "".
std::map<std::string, std::string> ParseQuery(std::string_view query) {
  std::map<std::string, std::string> out;
  while (!query.empty()) {
    size_t amp = query.find('&');
    // With no '&' left, amp is npos and the pair is the whole rest.
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    if (!pair.empty())
      out[UrlDecode(pair.substr(0, eq))] =
          eq == std::string_view::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

std::string QueryOf(std::string_view url) {
  size_t q = url.find('?');
  return q == std::string_view::npos ? std::string() : std::string(url.substr(q + 1));
}

// One HTTP exchange on the calling thread, with a client of its own (the world's client
// belongs to the main loop).
net::HttpResponse SendBlocking(net::HttpRequest request, const std::atomic<bool>* cancelled) {
  net::HttpClient client;
  net::HttpResponse result;
  bool finished = false;
  // The callback writes to locals by reference, so the loop below must not leave before it has run
  // or the request has been cancelled.
  client.Send(std::move(request), [&](const net::HttpResponse& r) {
    result = r;
    finished = true;
  });
  while (!finished) {
    // Looked at on every turn, so a cancel does not wait for the server. The error is set after
    // CancelAll, so it stands whatever the callback has stored.
    if (cancelled && *cancelled) {
      client.CancelAll();
      result.error = "Request cancelled";
      return result;
    }
    client.WaitForActivity(50);
    client.Poll();
  }
  return result;
}

// Takes the descriptor by reference and sets it to -1, so a second call does nothing: Run closes
// the listener early and ~Flow calls this on it again.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads one HTTP request head (up to 8 KB, 5 s at most).
std::string ReadRequestHead(int fd) {
  std::string head;
  // One deadline for the whole head, so a client that sends a byte now and then cannot stretch it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  char buffer[1024];
  // The size is tested before a read of up to 1024 bytes, so the result can pass 8192 a little. A
  // timeout or a closed connection returns what has come so far; Run handles an incomplete request
  // line.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  return head;
}

void Reply(int fd, int status, const std::string& html) {
  std::string reason = status == 200 ? "OK" : "Not Found";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                       "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
  size_t sent = 0;
  while (sent < answer.size()) {
    // send may take only part of the answer, hence the loop. Without MSG_NOSIGNAL, a browser that
    // has closed the connection would raise SIGPIPE, which by default ends the process.
    ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

const char kDonePage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kivo</title></head>"
    "<body style=\"font-family:sans-serif;padding:2em\"><h1>You are signed in</h1>"
    "<p>You can close this page and go back to Kivo.</p></body></html>";

// The process-wide service and the mutex that Current, Exists and Set take around each use of it.
struct Services {
  std::mutex mutex;
  std::unique_ptr<GoogleSignIn> current;
};
Services& S() {
  // Built on first use, which C++ makes thread-safe for a local static.
  static Services s;
  return s;
}

}  // namespace

// Reads the claims from the token and calls done before it returns, on the calling thread. The
// e-mail is required; a missing name leaves displayName as it was.
void GoogleSignIn::SignInWithCredential(const std::string& idToken, IdentityCompletion done) {
  GoogleIdentityResult r;
  // With exceptions off, bad or empty JSON gives a discarded value, which fails the is_object test
  // below.
  nlohmann::json claims = nlohmann::json::parse(pkce::JwtPayload(idToken), nullptr, false);
  if (!claims.is_object() || !claims.contains("email") || !claims["email"].is_string()) {
    r.error = "the ID token carries no e-mail address";
    if (done) done(std::move(r));
    return;
  }
  r.status = GoogleSignInStatus::Succeeded;
  r.email = claims["email"].get<std::string>();
  if (claims.contains("name") && claims["name"].is_string())
    r.displayName = claims["name"].get<std::string>();
  if (done) done(std::move(r));
}

// Creates the service on first use, under the lock so that two threads cannot build two. A
// non-empty test e-mail setting selects the headless one. The reference outlives the lock, so it
// is good only while the service is alive: Set hands ownership to its caller.
GoogleSignIn& GoogleSignIn::Current() {
  std::lock_guard lock(S().mutex);
  if (!S().current) {
    const Settings& settings = Settings::Current();
    auto email = settings.Get(kIdpTestEmailSetting);
    if (email && !email->empty())
      S().current =
          std::make_unique<HeadlessGoogleSignIn>(settings.GetOr(kIdpApproveUrlSetting, ""), *email,
                                                 settings.GetOr(kIdpTestNameSetting, ""));
    else
      S().current = std::make_unique<DesktopGoogleSignIn>();
  }
  return *S().current;
}

// Tells whether a service is there without creating one, as Current would.
bool GoogleSignIn::Exists() {
  std::lock_guard lock(S().mutex);
  return S().current != nullptr;
}

// Hands the previous service back, so its destructor, which may have to join a worker, runs after
// the lock is released. Setting null makes the next Current build a new one.
std::unique_ptr<GoogleSignIn> GoogleSignIn::Set(std::unique_ptr<GoogleSignIn> service) {
  std::lock_guard lock(S().mutex);
  std::swap(S().current, service);
  return service;
}

// One sign-in: the loopback listener, the PKCE secrets and the completion.
struct DesktopGoogleSignIn::Flow {
  GoogleSignInConfig config;
  Completion done;
  std::string verifier, state, redirectUri;
  int listenFd = -1;
  // A pipe that wakes the worker out of poll, which would not notice the flag by itself.
  int wakeRead = -1, wakeWrite = -1;
  std::atomic<bool> cancelled{false};

  // Runs when the last shared_ptr goes; the worker holds one, so the descriptors stay open while
  // Run uses them.
  ~Flow() {
    CloseFd(listenFd);
    CloseFd(wakeRead);
    CloseFd(wakeWrite);
  }
  void Cancel() {
    // The flag is set before the byte is written, so a worker woken by the pipe is sure to see it.
    cancelled = true;
    if (wakeWrite >= 0) {
      char c = 1;
      [[maybe_unused]] ssize_t n = ::write(wakeWrite, &c, 1);
    }
  }
};

DesktopGoogleSignIn::DesktopGoogleSignIn()
    : DesktopGoogleSignIn([](const std::string& url) { return Platform::browser().Open(url); }) {}

DesktopGoogleSignIn::DesktopGoogleSignIn(Opener opener) : opener_(std::move(opener)) {}

DesktopGoogleSignIn::~DesktopGoogleSignIn() {
  Stop();
}

// Order matters: cancel so that the worker ends soon, join it, then drop the flow. With no flow or
// a finished one it returns without a long wait.
void DesktopGoogleSignIn::Stop() {
  if (flow_) flow_->Cancel();
  if (worker_.joinable()) worker_.join();
  flow_.reset();
}

// Lets a running sign-in reach its own end, where Stop would cancel it.
void DesktopGoogleSignIn::Wait() {
  if (worker_.joinable()) worker_.join();
}

void DesktopGoogleSignIn::SignOut() {
  Stop();
}

void DesktopGoogleSignIn::SignIn(const GoogleSignInConfig& config, Completion done) {
  // The old worker must be joined before worker_ is assigned below: assigning to a joinable
  // std::thread terminates the program.
  Stop();
  auto flow = std::make_shared<Flow>();
  flow->config = config;
  flow->done = std::move(done);
  // The checks up to the listener report through this, on the calling thread and before SignIn
  // returns; later results come from the worker.
  auto fail = [&](std::string why) {
    GoogleSignInResult r;
    r.error = std::move(why);
    if (flow->done) flow->done(std::move(r));
  };
  if (config.clientId.empty() || config.authorizeUrl.empty() || config.tokenUrl.empty())
    return fail("the Google client id or the identity provider's addresses are not set");

  // Independent values. 32 bytes make a verifier of 43 characters, the shortest PKCE allows; 16
  // bytes make a state of 22.
  std::string secret = RandomBytes(32), state = RandomBytes(16), nonce = RandomBytes(16);
  if (secret.empty() || state.empty() || nonce.empty())
    return fail("no random bytes for the sign-in secrets");
  flow->verifier = pkce::Base64Url(secret);
  flow->state = pkce::Base64Url(state);

  // The redirect comes back to a port of our own on the loopback interface only.
  flow->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; getsockname reads it back into addr for the redirect
  // address.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int pipeFds[2];
  if (flow->listenFd < 0 ||
      ::bind(flow->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(flow->listenFd, 8) != 0 ||
      ::getsockname(flow->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(pipeFds, O_CLOEXEC) != 0)
    return fail(std::string("the loopback listener did not open: ") + std::strerror(errno));
  // From here the Flow owns both pipe ends and closes them.
  flow->wakeRead = pipeFds[0];
  flow->wakeWrite = pipeFds[1];
  // Kept in the flow because the code exchange must repeat the very address given in the authorize
  // request.
  flow->redirectUri = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/callback";

  std::string scope = "openid";
  if (config.requestEmail) scope += " email";
  scope += " profile";
  std::string url = config.authorizeUrl;
  // The configured address may have a query already; the parameters are then joined to it with
  // '&'.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += "response_type=code&client_id=" + UrlEncode(config.clientId) +
         "&redirect_uri=" + UrlEncode(flow->redirectUri) + "&scope=" + UrlEncode(scope) +
         "&code_challenge=" + pkce::Challenge(flow->verifier) +
         "&code_challenge_method=S256&state=" + UrlEncode(flow->state) +
         "&nonce=" + UrlEncode(pkce::Base64Url(nonce));

  // The listener is open by now, so a redirect that arrives before the worker polls waits in its
  // queue.
  flow_ = flow;
  worker_ = std::thread([this, flow] { Run(flow); });
  if (!opener_ || !opener_(url)) {
    // Nothing will come back to the listener: end the flow with the reason.
    flow->Cancel();
    worker_.join();
    flow_.reset();
    return fail("the browser did not open");
  }
}

void DesktopGoogleSignIn::Run(std::shared_ptr<Flow> flow) {
  GoogleSignInResult result;
  // Clearing done after the call keeps the completion to a single run and releases what it
  // captured.
  auto deliver = [&] {
    if (flow->done) flow->done(std::move(result));
    flow->done = nullptr;
  };
  // The steady clock is not moved by changes of the system time. A timeoutSeconds of 0.5 becomes
  // 500 ms.
  auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(static_cast<int64_t>(flow->config.timeoutSeconds * 1000));
  std::map<std::string, std::string> answer;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    // Tested before the time limit, so a cancel at the last moment is still reported as one.
    if (flow->cancelled) {
      result.status = GoogleSignInStatus::Cancelled;
      result.error = "the sign-in was cancelled";
      return deliver();
    }
    if (left <= 0) {
      result.error = "the browser did not come back in time";
      return deliver();
    }
    pollfd p[2] = {{flow->listenFd, POLLIN, 0}, {flow->wakeRead, POLLIN, 0}};
    // Waits 1 s at most per turn, which also keeps the value within int. A timeout or an
    // interrupted poll goes back to the checks above.
    if (::poll(p, 2, static_cast<int>(std::min<int64_t>(left, 1000))) <= 0) continue;
    if (p[1].revents) continue;  // woken: the loop sees the cancellation
    int fd = ::accept4(flow->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string head = ReadRequestHead(fd);
    // "GET /callback?code=...&state=... HTTP/1.1"
    size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    std::string target = sp1 == std::string::npos || sp2 == std::string::npos
                             ? std::string()
                             : head.substr(sp1 + 1, sp2 - sp1 - 1);
    // rfind from position 0 tests only the start, so the query may follow. Other requests, such as
    // a browser's for an icon, get a 404 and the wait goes on.
    if (target.rfind("/callback", 0) != 0) {
      Reply(fd, 404, "<!doctype html><p>Not found</p>");
      ::close(fd);
      continue;
    }
    answer = ParseQuery(QueryOf(target));
    Reply(fd, 200, kDonePage);
    ::close(fd);
    break;
  }
  // One callback is enough: the port closes before the exchange, which can take much longer.
  CloseFd(flow->listenFd);

  // A missing parameter reads as empty here and cannot equal the state, which is never empty. It
  // is compared first, so neither an error nor a code from another sign-in's answer is acted on.
  if (answer["state"] != flow->state) {
    result.error = "the answer of the identity provider does not match this sign-in (state)";
    return deliver();
  }
  if (!answer["error"].empty()) {
    // access_denied is the player saying no, so it counts as a cancel and not as a failure.
    result.status = answer["error"] == "access_denied" ? GoogleSignInStatus::Cancelled
                                                       : GoogleSignInStatus::Failed;
    result.error = answer["error"];
    return deliver();
  }
  if (answer["code"].empty()) {
    result.error = "the identity provider sent no authorisation code";
    return deliver();
  }

  net::HttpRequest exchange;
  exchange.method = net::HttpMethod::Post;
  exchange.url = flow->config.tokenUrl;
  exchange.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  // The verifier leaves the process only now; the provider hashes it and compares it with the
  // challenge sent before, which ties the code to this sign-in.
  exchange.body = "grant_type=authorization_code&code=" + UrlEncode(answer["code"]) +
                  "&redirect_uri=" + UrlEncode(flow->redirectUri) +
                  "&client_id=" + UrlEncode(flow->config.clientId) +
                  "&code_verifier=" + UrlEncode(flow->verifier);
  exchange.timeoutSeconds = 30;
  net::HttpResponse r = SendBlocking(std::move(exchange), &flow->cancelled);
  // Checked before the response is read, so a cancel wins even over an exchange that has just
  // succeeded.
  if (flow->cancelled) {
    result.status = GoogleSignInStatus::Cancelled;
    result.error = "the sign-in was cancelled";
    return deliver();
  }
  // Parsed before r.ok is tested, because a refused exchange may explain itself in
  // error_description. A body that is not JSON gives a discarded value, and the transport's error
  // is used.
  nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
  if (!r.ok) {
    result.error =
        "the code exchange failed: " + (body.is_object() && body.contains("error_description") &&
                                                body["error_description"].is_string()
                                            ? body["error_description"].get<std::string>()
                                            : r.error);
    return deliver();
  }
  // The order of the tests matters: get<std::string>() throws on a value that is not a string.
  if (!body.is_object() || !body.contains("id_token") || !body["id_token"].is_string() ||
      body["id_token"].get<std::string>().empty()) {
    result.error = "the code exchange gave no ID token";
    return deliver();
  }
  result.status = GoogleSignInStatus::Succeeded;
  result.idToken = body["id_token"].get<std::string>();
  deliver();
}

// The base is built before the members, but the lambda only stores this; Approve runs later, from
// SignIn, when they exist.
HeadlessGoogleSignIn::HeadlessGoogleSignIn(std::string approveUrl, std::string email,
                                           std::string name)
    : DesktopGoogleSignIn([this](const std::string& url) { return Approve(url); }),
      approveUrl_(std::move(approveUrl)),
      email_(std::move(email)),
      name_(std::move(name)) {}

// Both threads must end here, while the members they use are alive. Stop comes first: it closes
// the listener, so an approver still heading for the redirect is not left waiting on it. The
// approver's own requests take no cancel flag, so the join lasts until they end.
HeadlessGoogleSignIn::~HeadlessGoogleSignIn() {
  Stop();
  if (approver_.joinable()) approver_.join();
}

// True means that the approver thread has started, not that the approval worked: the outcome comes
// through the redirect, as it would from a browser.
bool HeadlessGoogleSignIn::Approve(const std::string& authorizeUrl) {
  if (approveUrl_.empty()) {
    log::Error("Headless Google sign-in: the \"idpApproveUrl\" setting is not set.");
    return false;
  }
  // The thread of an earlier sign-in must be joined before approver_ is assigned again.
  if (approver_.joinable()) approver_.join();
  // What a player does in the browser: open the page, approve as the account, and let the
  // browser follow the redirect to the loopback listener.
  approver_ = std::thread([this, authorizeUrl] {
    net::HttpResponse page = SendBlocking({.url = authorizeUrl, .timeoutSeconds = 30}, nullptr);
    // The values come out decoded, so redirect_uri can be used as an address directly, while state
    // has to be encoded again for the queries below.
    auto params = ParseQuery(QueryOf(authorizeUrl));
    if (!page.ok) {
      log::Error("Headless Google sign-in: the authorisation page failed: " + page.error);
      // Sends the failure to the listener with the right state, so Run ends at once with this
      // error instead of waiting for its time limit.
      SendBlocking({.url = params["redirect_uri"] +
                           "?error=authorisation_failed&state=" + UrlEncode(params["state"]),
                    .timeoutSeconds = 30},
                   nullptr);
      return;
    }
    nlohmann::json form = {{"client_id", params["client_id"]},
                           {"redirect_uri", params["redirect_uri"]},
                           {"code_challenge", params["code_challenge"]},
                           {"code_challenge_method", params["code_challenge_method"]},
                           {"state", params["state"]},
                           {"nonce", params["nonce"]},
                           {"email", email_},
                           {"name", name_}};
    if (deny) form["deny"] = "1";
    net::HttpRequest approve;
    approve.method = net::HttpMethod::Post;
    approve.url = approveUrl_;
    approve.headers.push_back({"Content-Type", "application/json"});
    approve.body = form.dump();
    approve.timeoutSeconds = 30;
    net::HttpResponse a = SendBlocking(std::move(approve), nullptr);
    // A failed request may leave a body that is not JSON; it becomes a discarded value and no
    // exception leaves the thread.
    nlohmann::json answer = nlohmann::json::parse(a.body, nullptr, false);
    if (!a.ok || !answer.is_object() || !answer.contains("redirect") ||
        !answer["redirect"].is_string()) {
      log::Error("Headless Google sign-in: the approval failed: " + a.error);
      // As a browser would, come back with the error so the sign-in ends now.
      SendBlocking({.url = params["redirect_uri"] +
                           "?error=approval_failed&state=" + UrlEncode(params["state"]),
                    .timeoutSeconds = 30},
                   nullptr);
      return;
    }
    // Plays the browser's last step: this request reaches the loopback listener and hands Run its
    // answer.
    SendBlocking({.url = answer["redirect"].get<std::string>(), .timeoutSeconds = 30}, nullptr);
  });
  return true;
}

}  // namespace kivo
