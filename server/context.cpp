/*
 * Builds the state that request handlers share and supplies their helpers for time, random keys,
 * hashing, encoding, logging and localised text. Start-up has an order: the Context constructor
 * sets up the database, InitSchema creates the tables, and only then can LoadOrCreateSettings read
 * or store its keys in the settings table. LoadTables needs only the data folder, while the
 * addresses made by Media and SettingsJson need publicUrl filled in first. Later, Transact wraps
 * writing work and turns a failed write into a 500. The fault rules and the cache of parsed JSON
 * are changed while workers run, so each has its own locking.
 */
#include "server/context.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>
#include <unordered_map>

#include "engine/runtime/log.h"
#include "server/pictures.h"
#include "server/tables.h"

namespace kivo::server {

namespace {

// Each statement is IF NOT EXISTS, so InitSchema can run the script on a database that already has
// data. For the same reason an edit to a table here does not reach a database that already has
// that table; a new column also needs an ALTER in InitSchema.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS clients (
  id TEXT PRIMARY KEY, email TEXT UNIQUE NOT NULL, password_hash TEXT NOT NULL DEFAULT '',
  nickname TEXT NOT NULL UNIQUE COLLATE NOCASE, fullname TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '', location TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '',
  photo TEXT NOT NULL DEFAULT '', referral_code TEXT UNIQUE NOT NULL, referred_by TEXT,
  date_of_birth TEXT NOT NULL DEFAULT '', verified INTEGER NOT NULL DEFAULT 0,
  gift_claimed INTEGER NOT NULL DEFAULT 0, balance_point INTEGER NOT NULL DEFAULT 0,
  balance_ticket INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL,
  device_token TEXT NOT NULL DEFAULT '', last_reminder INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY, client_id TEXT NOT NULL, kind TEXT NOT NULL, state TEXT NOT NULL,
  created INTEGER NOT NULL, expires INTEGER NOT NULL, verified INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS codes (
  token_hash TEXT PRIMARY KEY, code TEXT NOT NULL, expires INTEGER NOT NULL,
  tries INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS mailbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL, subject TEXT NOT NULL,
  body TEXT NOT NULL, code TEXT NOT NULL, sent INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS games (
  id TEXT PRIMARY KEY, position INTEGER NOT NULL, name TEXT NOT NULL, link TEXT NOT NULL,
  logo TEXT NOT NULL, images TEXT NOT NULL, locked INTEGER NOT NULL, kind TEXT NOT NULL,
  texts TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS partners (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, logo TEXT NOT NULL, link TEXT NOT NULL,
  bonus_picture TEXT NOT NULL, billboards TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS products (
  id TEXT PRIMARY KEY, idv TEXT NOT NULL, image TEXT NOT NULL, category TEXT NOT NULL,
  added INTEGER NOT NULL, texts TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS rooms (
  id TEXT PRIMARY KEY, game_id TEXT NOT NULL, product_id TEXT NOT NULL, partner_id TEXT NOT NULL,
  kind TEXT NOT NULL, fee_coin INTEGER NOT NULL, fee_ticket INTEGER NOT NULL,
  finish INTEGER NOT NULL, created INTEGER NOT NULL, code TEXT, texts TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS participations (
  client_id TEXT NOT NULL, room_id TEXT NOT NULL, payment_type TEXT NOT NULL,
  charged INTEGER NOT NULL, score INTEGER NOT NULL DEFAULT 0, high_score INTEGER NOT NULL DEFAULT 0,
  current_level INTEGER NOT NULL DEFAULT 1, bonus_level INTEGER NOT NULL DEFAULT 1,
  entrys INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL, updated INTEGER NOT NULL,
  PRIMARY KEY (client_id, room_id));
CREATE INDEX IF NOT EXISTS participations_room ON participations(room_id);
CREATE TABLE IF NOT EXISTS movements (
  id INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT NOT NULL, ts INTEGER NOT NULL,
  currency TEXT NOT NULL, amount INTEGER NOT NULL, type TEXT NOT NULL, description TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS movements_client ON movements(client_id, id);
CREATE TABLE IF NOT EXISTS echoes (
  id INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT NOT NULL, currency TEXT NOT NULL,
  operation TEXT NOT NULL, amount INTEGER NOT NULL, tag TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS idempotency (
  client_id TEXT NOT NULL, key TEXT NOT NULL, method TEXT NOT NULL, path TEXT NOT NULL,
  body_hash TEXT NOT NULL, status INTEGER NOT NULL, content_type TEXT NOT NULL, body TEXT NOT NULL,
  repeats INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL, PRIMARY KEY (client_id, key));
CREATE TABLE IF NOT EXISTS ledger (
  id INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT NOT NULL, kind TEXT NOT NULL,
  key TEXT NOT NULL, method TEXT NOT NULL, path TEXT NOT NULL, body TEXT NOT NULL,
  status INTEGER NOT NULL, outcome TEXT NOT NULL, ts INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_client ON ledger(client_id, id);
CREATE TABLE IF NOT EXISTS questions (
  id TEXT PRIMARY KEY, lang TEXT NOT NULL, level INTEGER NOT NULL, partner_id TEXT,
  position INTEGER NOT NULL, question TEXT NOT NULL, theme TEXT NOT NULL, answers TEXT NOT NULL,
  right_answer TEXT NOT NULL, image TEXT);
CREATE INDEX IF NOT EXISTS questions_lang ON questions(lang, partner_id);
CREATE TABLE IF NOT EXISTS avatars (id TEXT PRIMARY KEY, position INTEGER NOT NULL, picture TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pictures_used (name TEXT PRIMARY KEY, kind TEXT NOT NULL, label TEXT NOT NULL, extra TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS referral_tiers (id TEXT PRIMARY KEY, coins INTEGER NOT NULL, requirement INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS referral_claims (client_id TEXT NOT NULL, tier_id TEXT NOT NULL, ts INTEGER NOT NULL, PRIMARY KEY (client_id, tier_id));
CREATE TABLE IF NOT EXISTS minigames (
  client_id TEXT NOT NULL, name TEXT NOT NULL, attempts INTEGER NOT NULL, refresh INTEGER NOT NULL,
  PRIMARY KEY (client_id, name));
CREATE TABLE IF NOT EXISTS payments (
  ref TEXT PRIMARY KEY, amount INTEGER NOT NULL, webhook TEXT NOT NULL, state TEXT NOT NULL,
  consumed INTEGER NOT NULL DEFAULT 0, notified INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS idp_codes (
  code TEXT PRIMARY KEY, redirect_uri TEXT NOT NULL, challenge TEXT NOT NULL, email TEXT NOT NULL,
  name TEXT NOT NULL, nonce TEXT NOT NULL, expires INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
)sql";

}  // namespace

// Appends behind the rules already present, and Take searches from the front, so an older rule
// wins over a newer one that matches the same request. The caller must have compiled `re` from
// `pattern`, because matching uses `re` alone.
void Faults::Add(std::vector<FaultRule> rules) {
  std::lock_guard lock(mutex_);
  for (auto& r : rules) rules_.push_back(std::move(r));
}

void Faults::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

// Counts the rules still live: Take erases a rule on its last firing, so a used-up rule no longer
// shows here.
size_t Faults::Count() {
  std::lock_guard lock(mutex_);
  return rules_.size();
}

// The lock covers both the search and the countdown, so two workers cannot both use the last
// firing of one rule.
std::optional<FaultRule> Faults::Take(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    // The search is unanchored: an expression without ^ or $ matches anywhere inside the path.
    if (!std::regex_search(path, it->re)) continue;
    // Draws a whole number from 0 to 999999 and fires when it is below the scaled share: 0.25
    // gives a limit of 250000, about one request in four. A rule passed over here keeps its count,
    // and a probability of 1 needs no draw.
    if (it->probability < 1 &&
        randombytes_uniform(1000000) >= static_cast<uint32_t>(it->probability * 1000000))
      continue;
    // Copied before the countdown, since the erase below destroys the stored rule.
    FaultRule hit = *it;
    // A rule with times 2 drops to 1 and stays, then drops to 0 and is erased. Values of zero or
    // less fail the first test, so such a rule is never counted down and lasts until Clear.
    if (it->times > 0 && --it->times == 0) rules_.erase(it);
    return hit;
  }
  return std::nullopt;
}

namespace {

int DbConnections(const Options& options) {
  if (options.dbConnections > 0) return options.dbConnections;
  // hardware_concurrency may return 0 when the core count is unknown; the floor of 2 still gives a
  // usable pool.
  return std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

// `opts` has been moved from by the time `db` is built, so `db` must read the member `options`.
// This works because Context declares `options` before `db`, and members are initialised in the
// order of declaration.
Context::Context(Options opts) : options(std::move(opts)), db(options.db, DbConnections(options)) {
  pictures = std::make_unique<Pictures>(options.media);
}

// Defined here and not in the header because the unique_ptr members need the full types Pictures
// and Tables to delete them, and the header only forward-declares both.
Context::~Context() = default;

// The reply built by `work` is returned only when Write succeeds. On failure it is dropped, so a
// client is not told of success for changes that were rolled back; the database's own message goes
// to the log and the client gets a plain 500.
Reply Transact(Context& ctx, const std::function<Reply()>& work) {
  Reply reply;
  if (!ctx.db.Write([&] { reply = work(); })) {
    log::Error(LogSafe("kivo-server: a write was rolled back: " + ctx.db.LastError()));
    return Error(500, "Internal error");
  }
  return reply;
}

// Seconds since the epoch, shifted by clockOffset. Code that stores or compares times should use
// this and not the system clock, or the two would disagree once the offset is not zero. The offset
// is atomic, so it can change while workers read it.
int64_t Context::Now() const {
  return static_cast<int64_t>(std::time(nullptr)) + clockOffset.load();
}

// Takes the name without its extension: "coin" gives publicUrl followed by "/media/coin.png". The
// name is inserted as it is, without URL encoding.
std::string Context::Media(std::string_view name) const {
  return publicUrl + "/media/" + std::string(name) + ".png";
}

bool Context::InitSchema() {
  if (!db.Script(kSchema)) return false;
  // Columns added since the first schema: a database of an older run gains them (an error
  // only says that the column exists already).
  db.Exec("ALTER TABLE echoes ADD COLUMN room_id TEXT NOT NULL DEFAULT ''");
  // kSchema does not contain the columns added here, so a new database gets them from these
  // statements too. SQLite accepts a NOT NULL column on an existing table only with a default that
  // is not null, which the old rows then take.
  db.Exec("ALTER TABLE echoes ADD COLUMN journal_key TEXT NOT NULL DEFAULT ''");
  db.Exec("ALTER TABLE payments ADD COLUMN client_id TEXT NOT NULL DEFAULT ''");
  db.Exec("ALTER TABLE payments ADD COLUMN credited INTEGER NOT NULL DEFAULT 0");
  db.Script(
      "CREATE TABLE IF NOT EXISTS idp_used (hash TEXT PRIMARY KEY, expires INTEGER NOT NULL);");
  return true;
}

bool Context::LoadTables(std::string* error) {
  std::string why;
  // The full qualification is needed: inside this method the plain name would find the member
  // LoadTables and not the free function.
  auto loaded = kivo::server::LoadTables(options.dataDir, why);
  if (!loaded) {
    if (error) *error = why;
    return false;
  }
  // Reached only after a successful load, so a failure leaves `tables` as it was.
  tables = std::make_unique<Tables>(std::move(*loaded));
  return true;
}

// Reads each key from the settings table and generates those that are absent, so that keys stay
// the same from one start to the next when the database is kept in a file. InitSchema must have
// run first. A missing row and an empty value look alike to `get`, and both lead to a new key.
bool Context::LoadOrCreateSettings() {
  auto get = [&](const char* key) -> std::string {
    auto row = db.One("SELECT value FROM settings WHERE key = ?", {key});
    return row ? row->Str(0) : std::string();
  };
  auto put = [&](const char* key, const std::string& value) {
    return db.Exec("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {key, value}) >= 0;
  };
  settings.gatewayApiKey = get("gatewayApiKey");
  if (settings.gatewayApiKey.empty()) {
    // RandomHex counts bytes, so 12 gives the 24 digits before the colon.
    settings.gatewayApiKey = RandomHex(12) + ":" + RandomAlnum(28);
    if (!put("gatewayApiKey", settings.gatewayApiKey)) return false;
  }
  settings.gatewayWalletId = get("gatewayWalletId");
  if (settings.gatewayWalletId.empty()) {
    settings.gatewayWalletId = RandomHex(12);
    put("gatewayWalletId", settings.gatewayWalletId);
  }
  settings.googleClientId = get("googleClientId");
  if (settings.googleClientId.empty()) {
    settings.googleClientId =
        RandomDigits(11) + "-" + RandomAlnum(32, true) + ".apps.googleusercontent.com";
    put("googleClientId", settings.googleClientId);
  }
  settings.idpSecretKeyHex = get("idpSecretKey");
  settings.idpPublicKeyHex = get("idpPublicKey");
  // The two halves are only valid together: if either is missing, both are replaced, since a
  // signature made with one pair does not verify with the public key of another.
  if (settings.idpSecretKeyHex.empty() || settings.idpPublicKeyHex.empty()) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    // Two hex digits for each byte plus the terminator that sodium_bin2hex writes: the 32-byte
    // public key needs 65 characters.
    char pkHex[sizeof pk * 2 + 1];
    char skHex[sizeof sk * 2 + 1];
    sodium_bin2hex(pkHex, sizeof pkHex, pk, sizeof pk);
    sodium_bin2hex(skHex, sizeof skHex, sk, sizeof sk);
    // sodium_memzero is used because a compiler may drop an ordinary memset on a buffer that is
    // not read again.
    sodium_memzero(sk, sizeof sk);
    settings.idpSecretKeyHex = skHex;
    settings.idpPublicKeyHex = pkHex;
    put("idpSecretKey", settings.idpSecretKeyHex);
    put("idpPublicKey", settings.idpPublicKeyHex);
  }
  return true;
}

// Includes the gateway's API key but leaves out the identity provider's secret key; only its
// public half is listed.
json Context::SettingsJson() const {
  return json{
      {"baseUrl", publicUrl},
      {"gatewayInitPaymentUrl", publicUrl + "/gateway/api/v2/payments/init-payment"},
      {"gatewayWebhookUrl", publicUrl + "/app/payment/notification"},
      {"gatewayApiKey", settings.gatewayApiKey},
      {"gatewayWalletId", settings.gatewayWalletId},
      {"googleClientId", settings.googleClientId},
      {"idpIssuer", publicUrl + "/idp"},
      {"idpAuthorizeUrl", publicUrl + "/idp/authorize"},
      {"idpTokenUrl", publicUrl + "/idp/token"},
      {"idpApproveUrl", publicUrl + "/idp/approve"},
      {"idpPublicKey", settings.idpPublicKeyHex},
  };
}

// An explicit mailFile wins. Otherwise the file sits beside the database: "data/kivo.db" gives
// "data/mail.txt" and "kivo.db" gives "./mail.txt". An in-memory database has no folder, so the
// result is empty and Mail only logs a warning.
std::string Context::MailFile() const {
  if (!options.mailFile.empty()) return options.mailFile;
  if (options.db.empty() || options.db == ":memory:") return {};
  size_t slash = options.db.rfind('/');
  return (slash == std::string::npos ? std::string(".") : options.db.substr(0, slash)) +
         "/mail.txt";
}

// Returns nothing, so a caller does not learn of a failed delivery; outside development mode
// failures show up as log warnings. The address is stored in lower case in both modes, so a search
// of the mailbox must use lower case as well.
void Context::Mail(const std::string& email, const std::string& subject, const std::string& body,
                   const std::string& code) {
  if (options.dev) {
    db.Exec("INSERT INTO mailbox (email, subject, body, code, sent) VALUES (?, ?, ?, ?, ?)",
            {Lower(email), subject, body, code, Now()});
    return;
  }
  // Outside development mode nobody may read codes over HTTP: mail goes to a file only the
  // server's owner can read.
  std::string path = MailFile();
  // O_APPEND puts each message at the end even when several workers write, and O_NOFOLLOW refuses
  // a path whose last part is a symbolic link. The mode given here counts only when the file is
  // created, which is why fchmod follows for a file that already existed.
  int fd = path.empty()
               ? -1
               : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    log::Warning(
        LogSafe("kivo-server: mail to " + email + " not delivered: no mail file (" + path + ")"));
    return;
  }
  ::fchmod(fd, 0600);
  // The whole message is assembled first so that it goes out in a single write. The Code line
  // appears only when there is a code.
  std::string text = "To: " + Lower(email) + "\nDate: " + IsoTime(Now()) + "\nSubject: " + subject +
                     "\n" + (code.empty() ? std::string() : "Code: " + code + "\n") + body + "\n\n";
  ssize_t written = ::write(fd, text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size()))
    log::Warning(LogSafe("kivo-server: mail file " + path + " not written"));
  ::close(fd);
}

std::string LogSafe(std::string_view text) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: as a negative char, a UTF-8 byte of 0x80 or above would pass the
  // test for control characters and be escaped.
  for (unsigned char c : text) {
    // Doubling the backslash keeps the output unambiguous: a real newline is logged as \n, while a
    // peer that sends a backslash and the letter n is logged with two backslashes.
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      // Control characters without a short form become two hex digits: 0x1b has the halves 1 and
      // 11 and is written as \x1b.
      out += c == '\n'   ? "\\n"
             : c == '\r' ? "\\r"
             : c == '\t' ? "\\t"
                         : std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Formats in UTC, which the closing Z states, whatever the time zone of the machine: 0 gives
// 1970-01-01T00:00:00Z.
std::string IsoTime(int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Gives midnight UTC of the date in epoch seconds, or nullopt for a wrong shape, a year outside
// 1900 to 2100 or a day the month does not have.
std::optional<int64_t> ParseIsoDate(const std::string& text) {
  int y, m, d;
  char tail;
  // `tail` catches leftovers: a complete date fills three fields, and a fourth means that text
  // follows the day, so exactly 3 is required.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1900 || y > 2100) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  // timegm reads the fields as UTC and rolls an impossible day forward: 30 February 2023 becomes 2
  // March. Converting back then gives day 2 instead of 30. Comparing the day is enough, because a
  // roll is at most three days and lands on day 1, 2 or 3.
  int64_t t = timegm(&tm);
  std::tm back{};
  std::time_t tt = static_cast<std::time_t>(t);
  gmtime_r(&tt, &back);
  if (back.tm_mday != d) return std::nullopt;  // 2023-02-30 and the like
  return t;
}

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminator, so the buffer has one character more than the digits;
  // pop_back removes it afterwards.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                 raw.size());
  hex.pop_back();
  return hex;
}

// The result is text and may start with zeros; turning it into a number would lose them.
std::string RandomDigits(size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += static_cast<char>('0' + randombytes_uniform(10));
  return s;
}

std::string RandomAlnum(size_t count, bool lowerOnly) {
  static const char kAll[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static const char kLower[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const char* set = lowerOnly ? kLower : kAll;
  // sizeof counts the terminator of the literal, so one is taken off: 62 characters in the full
  // set, 36 in the lower-case one. Without that, a zero byte could be drawn.
  uint32_t n = lowerOnly ? sizeof kLower - 1 : sizeof kAll - 1;
  std::string s;
  for (size_t i = 0; i < count; ++i) s += set[randombytes_uniform(n)];
  return s;
}

// The digest is 32 bytes, so the result is 64 lower-case hex digits for input of any length, empty
// included.
std::string Sha256Hex(std::string_view data) {
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char hex[sizeof out * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

std::string Base64Url(std::string_view bytes) {
  size_t len = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string out(len, '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length from libsodium includes the terminator: 3 bytes ask for 5 characters, of
  // which 4 are text. Cutting at the terminator keeps the zero byte out of the string.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  // Decoding turns 4 characters into 3 bytes, so a buffer as long as the text is large enough;
  // `len` then gives the real size.
  std::string out(text.size(), '\0');
  size_t len = 0;
  // No characters to ignore and no end pointer are passed, so the whole text must decode: a space,
  // a line break or a padding '=' makes the call fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// Changes ASCII letters only, independent of the locale; the bytes of other UTF-8 characters pass
// through untouched.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Ignores case but compares the whole code: "fr" gives "FR", while "fr-CA" matches neither and
// gives "EN".
std::string LangCode(std::string code) {
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (code == "FR" || code == "AR") return code;
  return "EN";
}

std::shared_ptr<const json> StoredJson(const std::string& text) {
  // Shards keep the lookups of many workers apart; a shard that fills up starts again, which
  // bounds the memory whatever the data (a re-seed brings new texts, never changed ones).
  constexpr size_t kShards = 16, kPerShard = 256;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const json>> parsed;
  };
  static Shard shards[kShards];
  // The shard follows from the text's hash, so equal texts meet in the same shard and find the
  // same entry.
  Shard& shard = shards[std::hash<std::string>{}(text) % kShards];
  {
    std::lock_guard lock(shard.mutex);
    if (auto it = shard.parsed.find(text); it != shard.parsed.end()) return it->second;
  }
  // Parsing happens outside the lock so that a long text does not hold up other lookups in the
  // shard. Two workers may therefore parse the same text at once; emplace keeps the first entry
  // and the other worker returns its own equal value.
  auto value = std::make_shared<const json>(json::parse(text, nullptr, false));
  std::lock_guard lock(shard.mutex);
  // At most 16 times 256, or 4096, texts are held in all. Clearing drops only the cache's own
  // references; values already handed out live on through their shared_ptr.
  if (shard.parsed.size() >= kPerShard) shard.parsed.clear();
  shard.parsed.emplace(text, value);
  return value;
}

// `lang` must be in the upper-case form that LangCode gives, because the keys are compared
// exactly. A missing entry or one that is not a string falls back to EN, and without a usable EN
// text the result is empty.
std::string Localised(const std::string& storedJson, const std::string& lang) {
  std::shared_ptr<const json> stored = StoredJson(storedJson);
  const json& texts = *stored;
  if (!texts.is_object()) return {};
  auto it = texts.find(lang);
  if (it == texts.end() || !it->is_string()) it = texts.find("EN");
  return it != texts.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json LocalisedObject(const std::string& storedJson, const std::string& lang) {
  std::shared_ptr<const json> stored = StoredJson(storedJson);
  const json& texts = *stored;
  if (!texts.is_object()) return json::object();
  auto it = texts.find(lang);
  // Unlike Localised, this falls back to EN only when the language is missing. An entry that is
  // there but is not an object gives an empty object.
  if (it == texts.end()) it = texts.find("EN");
  return it != texts.end() && it->is_object() ? *it : json::object();
}

// Meant for a single part of an address, not a whole one, since '/', ':' and '?' are encoded too.
// It works byte by byte: a space becomes %20 and a two-byte UTF-8 letter becomes two groups, such
// as %C3%A9.
std::string UrlEncode(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // std::isalnum is defined only for values that fit an unsigned char, so a plain char holding a
  // negative value must not reach it.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace kivo::server
