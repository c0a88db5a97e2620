#pragma once
// What every route group shares: the options, the database, the settings (keys generated at
// first start), the fault rules, the clock and small helpers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "server/db.h"
#include "server/router.h"

namespace kivo::server {

class Pictures;
struct Tables;

struct Options {
  int port = 0;
  std::string host = "127.0.0.1";
  std::string db = ":memory:";
  bool seed = false;
  std::string media;      // folder that receives the generated pictures (optional)
  std::string publicUrl;  // base of every address the server hands out; default http://host:port
  std::string appVersion = "1.0.0.0";
  int64_t tokenTtlSeconds = 7 * 24 * 3600;
  bool fastHash = false;    // minimal password hashing cost, for tests only
  std::string settingsOut;  // write the effective settings (with keys) to this file at start
  int threads = 512;
  int dbConnections = 0;  // pooled database connections; 0: one per core
  bool quiet = false;     // no request log lines
  // Development mode: the /dev/ routes exist (loopback peers only) and mail goes to the
  // mailbox table that /dev/mailbox reads. Without it mail goes to `mailFile`.
  bool dev = false;
  std::string mailFile;                           // default: mail.txt next to a file database
  std::string dataDir = KIVO_ASSETS_DIR "/data";  // the shop's and mini-games' tables
  int maxPeerConnections = 384;                   // connections one peer address holds at once
  int requestSeconds = 10;                        // the time a request has to arrive whole
  int idleSeconds = 5;                            // an idle keep-alive connection closes after this
  // Coins a new account starts with: the cheapest room costs 50, so a player who has bought
  // nothing yet can still enter a few rooms.
  int64_t welcomeCoins = 200;
};

// Keys and secrets: generated at first start and kept in the database's settings table.
struct Settings {
  std::string gatewayApiKey;    // 24 hex digits, ':', 28 letters and digits
  std::string gatewayWalletId;  // 24 hex digits
  std::string googleClientId;   // 11 digits '-' 32 lower-case letters and digits + suffix
  std::string idpSecretKeyHex;  // Ed25519 signing key of the identity provider stand-in
  std::string idpPublicKeyHex;
};

struct FaultRule {
  std::string pattern;
  std::regex re;
  std::string method;  // empty: any
  int delayMs = 0;
  int status = 0;  // 0: no status override
  std::string body;
  bool drop = false;
  // Fail-before acts instead of the route; apply-then-drop lets the route run and commit, then
  // drops the connection without an answer (the client cannot tell whether it was applied).
  bool applyThenDrop = false;
  double probability = 1;  // the share of matching requests it fires on
  int times = -1;          // -1: until cleared; counts firings only
};

class Faults {
 public:
  void Add(std::vector<FaultRule> rules);
  void Clear();
  size_t Count();
  // The first live rule that matches and fires (a rule that does not fire by its probability
  // leaves the request to the next one), with its remaining count taken down by one.
  std::optional<FaultRule> Take(const std::string& method, const std::string& path);

 private:
  std::mutex mutex_;
  std::vector<FaultRule> rules_;
};

struct Context {
  explicit Context(Options opts);
  ~Context();

  Options options;
  std::string publicUrl;
  Db db;
  Settings settings;
  Faults faults;
  std::atomic<int64_t> clockOffset{0};
  Router router;
  std::unique_ptr<Pictures> pictures;

  int64_t Now() const;
  std::string Media(std::string_view name) const;  // absolute address of a picture

  // The money tables read at start; never changed by a request.
  std::unique_ptr<Tables> tables;

  bool InitSchema();
  bool LoadTables(std::string* error);  // the money tables of options.dataDir
  bool LoadOrCreateSettings();
  json SettingsJson() const;     // settings and the stand-ins' addresses
  std::string MailFile() const;  // where mail goes outside development mode (may be empty)
  void Mail(const std::string& email, const std::string& subject, const std::string& body,
            const std::string& code);
};

// Helpers.
// A log line of the server: control characters are escaped, so that a path or a name sent
// by a peer can never split or forge a line.
std::string LogSafe(std::string_view text);
std::string IsoTime(int64_t epochSeconds);                     // 2025-01-31T12:00:00Z
std::optional<int64_t> ParseIsoDate(const std::string& text);  // yyyy-MM-dd
std::string RandomHex(size_t bytes);
std::string RandomDigits(size_t count);
std::string RandomAlnum(size_t count, bool lowerOnly = false);
std::string Sha256Hex(std::string_view data);
std::string Base64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);
std::string Lower(std::string s);
std::string LangCode(std::string code);  // "EN", "FR" or "AR"; anything else gives "EN"
// A JSON text stored by the seed (texts, picture lists), parsed once and shared: the same few
// texts are read on every page. A text that does not parse gives a discarded value.
std::shared_ptr<const json> StoredJson(const std::string& text);
// Localised text from a stored {"EN":..,"FR":..,"AR":..} object.
std::string Localised(const std::string& storedJson, const std::string& lang);
std::string UrlEncode(std::string_view s);
// The object stored under the language (EN when that language is missing).
json LocalisedObject(const std::string& storedJson, const std::string& lang);

void RegisterAccounts(Router& router);
void RegisterCatalogue(Router& router);
void RegisterGames(Router& router);
void RegisterWallet(Router& router);
void RegisterRewards(Router& router);
void RegisterDailyRewards(Router& router);
void RegisterProfile(Router& router);
void RegisterGateway(Router& router);
void RegisterIdp(Router& router);
// /health and /media always; the /dev/ routes in development mode only.
void RegisterDev(Router& router, bool development);

// Runs the work of a writing route as one short transaction: what it changes is applied whole
// or not at all (a 500 when the database refused part of it). Writers take turns; readers go
// on reading the last commit. A repeat of a keyed request waits here for its first one.
Reply Transact(Context& ctx, const std::function<Reply()>& work);

// Accounts helpers used by other groups.
std::optional<std::string> SessionClient(Context& ctx, const std::string& token);
json ClientRecord(Context& ctx, const std::string& clientId);
// Records one balance movement in the history and applies it. False when a spending exceeds
// the balance.
bool Move(Context& ctx, const std::string& clientId, const std::string& currency, long long amount,
          const std::string& description, const std::string& type = {});

}  // namespace kivo::server
