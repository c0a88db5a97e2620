/*
 * Handles sign-up, sign-in, e-mail verification and password reset over the clients, tokens and
 * codes tables. A sign-in yields a session token, and SessionClient turns it back into a client
 * id. Verification and reset are code flows: StartCodeFlow returns a token and mails a code, and
 * CheckCode later needs both. Tokens are stored only as hashes, and their state column runs from
 * 'current' to 'replaced', 'used' or 'revoked'; just the current ones are honoured.
 * RegisterAccounts ties the handlers to their routes.
 */
#include "server/accounts.h"

#include <sodium.h>

#include <regex>

namespace kivo::server {

namespace {

// In seconds, so 600. The mail text in StartCodeFlow says 10 minutes in words and has to change
// along with it.
constexpr int64_t kCodeTtl = 10 * 60;
constexpr int kCodeTries = 5;
// Longer than the life of the code, because the reset token is needed again after the code has
// been checked: a code confirmed in minute 9 leaves 51 minutes to set the password.
constexpr int64_t kFlowTokenTtl = 60 * 60;

// Strips outer whitespace first and then one pair of quotes, so a bare body and a JSON string read
// alike: "abc" in quotes with a line break after it becomes abc. Spaces inside the quotes stay.
// The length test keeps a lone quote from counting as a pair.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  s.erase(0, i);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// The scheme must be spelled exactly "Bearer " with one space. Otherwise the result is empty,
// which TokenParses refuses, so callers need no separate test for a missing header.
std::string BearerOf(const Request& req) {
  std::string auth = req.Header("authorization");
  return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
}

// Issuing the session token also replaces the client's earlier one, so a sign-in here ends the
// session on another device.
Reply AuthAnswer(Context& ctx, const std::string& clientId) {
  std::string token = IssueToken(ctx, clientId, "session", ctx.options.tokenTtlSeconds);
  return Json(json{{"token", token}, {"client", ClientRecord(ctx, clientId)}});
}

// Starts a code flow (verification or reset): a bearer token for the later steps and a
// four-digit code sent to the mailbox.
json StartCodeFlow(Context& ctx, const std::string& clientId, const std::string& email,
                   const std::string& kind) {
  // Retires the unfinished flows of the same kind, so only the newest mail's code works. A
  // verification and a reset can still run side by side.
  ctx.db.Exec(
      "UPDATE tokens SET state = 'replaced' WHERE client_id = ? AND kind = ? AND state = 'current'",
      {clientId, kind});
  std::string token = IssueToken(ctx, clientId, kind, kFlowTokenTtl);
  std::string code = RandomDigits(4);
  // The code is filed under the hash of its token, so it can be checked only together with the
  // token from this same answer.
  ctx.db.Exec("INSERT INTO codes (token_hash, code, expires, tries) VALUES (?, ?, ?, 0)",
              {Sha256Hex(token), code, ctx.Now() + kCodeTtl});
  bool verify = kind == "verify";
  ctx.Mail(
      email, verify ? "Your Kivo verification code" : "Your Kivo password reset code",
      (verify ? "Welcome to Kivo! Your verification code is " : "Your password reset code is ") +
          code + ". It expires in 10 minutes.",
      code);
  return json{{"message", verify ? "Verification code sent" : "Reset code sent"}, {"token", token}};
}

// Checks the code of a flow whose bearer token is `token`; on success returns the client id.
std::optional<std::string> CheckCode(Context& ctx, const std::string& token,
                                     const std::string& kind, const std::string& email,
                                     const std::string& code, Reply& error) {
  // The 401 is the default for every early return; the later tests overwrite it where the caller
  // can be told more.
  error = Error(401, "Unauthorized: unknown or used code token");
  if (!TokenParses(token)) return std::nullopt;
  std::string hash = Sha256Hex(token);
  auto row = ctx.db.One(
      "SELECT t.client_id, c.email, t.expires FROM tokens t JOIN clients c ON c.id = t.client_id "
      "WHERE t.hash = ? AND t.kind = ? AND t.state = 'current'",
      {hash, kind});
  // The column numbers follow the SELECT: 0 is the client id, 1 the e-mail, 2 the expiry. A token
  // expires in the very second it names.
  if (!row || row->Int(2) <= ctx.Now()) return std::nullopt;
  // Stored addresses are in lower case, so only the incoming one needs converting.
  if (row->Str(1) != Lower(email)) {
    error = Error(400, "The e-mail does not match the code request");
    return std::nullopt;
  }
  auto c = ctx.db.One("SELECT code, expires, tries FROM codes WHERE token_hash = ?", {hash});
  if (!c) return std::nullopt;
  if (c->Int(1) <= ctx.Now()) {
    error = Error(400, "Code expired");
    return std::nullopt;
  }
  // Tested before the code is compared: after five wrong codes even the right one is refused, and
  // a new flow has to be started.
  if (c->Int(2) >= kCodeTries) {
    error = Error(400, "Too many wrong codes: ask for a new one");
    return std::nullopt;
  }
  // The length is tested first because the comparison reads exactly four bytes. sodium_memcmp
  // takes the same time wherever the first difference lies.
  if (code.size() != 4 || sodium_memcmp(code.data(), c->Str(0).data(), 4) != 0) {
    ctx.db.Exec("UPDATE codes SET tries = tries + 1 WHERE token_hash = ?", {hash});
    error = Error(400, "Invalid code");
    return std::nullopt;
  }
  // The token is left as it is. VerifyEmail marks it used, while VerifyResetCode keeps it current
  // for ResetPassword.
  return row->Str(0);
}

Reply SignUp(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, password, nickname, phone, fullName, dob, location, gender, referral;
  if (!GetString(*body, "email", email) || !GetString(*body, "password", password) ||
      !GetString(*body, "nickName", nickname))
    return Error(400, "email, password and nickName are required texts");
  // The results of these calls are ignored because the fields are optional: a missing one stays
  // empty.
  GetString(*body, "phoneNumber", phone);
  GetString(*body, "fullName", fullName);
  GetString(*body, "dateOfBirth", dob);
  GetString(*body, "location", location);
  GetString(*body, "gender", gender);
  GetString(*body, "referralCode", referral);
  // Lowered before the lookup and the insert; the other handlers search with lowered addresses and
  // would not find a mixed-case one.
  email = Lower(email);
  if (!EmailRuleOk(email)) return Error(400, "Invalid e-mail address");
  if (!PasswordRuleOk(password))
    return Error(400, "The password needs 8 characters with a letter and a digit");
  if (!NicknameRuleOk(nickname)) return Error(400, "The nickname needs 3 characters and no space");
  if (!dob.empty() && !ParseIsoDate(dob)) return Error(400, "dateOfBirth must be yyyy-MM-dd");
  if (!gender.empty() && gender != "female" && gender != "male")
    return Error(400, "gender must be female or male");

  std::string hash = HashPassword(password, ctx.options.fastHash);  // slow: outside the writes
  // The tests for a free e-mail and nickname share a transaction with the insert, so that two
  // sign-ups at once cannot both find the same name free.
  return Transact(ctx, [&]() -> Reply {
    if (ctx.db.One("SELECT 1 FROM clients WHERE email = ?", {email}))
      return Error(409, "E-mail already registered");
    if (ctx.db.One("SELECT 1 FROM clients WHERE nickname = ?", {nickname}))
      return Error(409, "Nickname already taken");
    std::string referredBy;
    if (!referral.empty()) {
      // Case is ignored, so a code typed in small letters still finds its owner. An unknown code
      // refuses the whole sign-up instead of being dropped.
      auto r =
          ctx.db.One("SELECT id FROM clients WHERE referral_code = ? COLLATE NOCASE", {referral});
      if (!r) return Error(400, "Unknown referral code");
      referredBy = r->Str(0);
    }
    std::string id = RandomHex(12);
    // The account starts unverified and with the welcome coins. Without a referrer the column is
    // NULL, not an empty id.
    ctx.db.Exec(
        "INSERT INTO clients (id, email, password_hash, nickname, fullname, phone, location, "
        "gender, "
        "referral_code, referred_by, date_of_birth, verified, balance_point, created) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
        {id, email, hash, nickname, fullName, phone, location, gender, NewReferralCode(ctx),
         referredBy.empty() ? Arg(Null{}) : Arg(referredBy), dob, ctx.options.welcomeCoins,
         ctx.Now()});
    return Json(ClientRecord(ctx, id), 201);
  });
}

Reply SendVerificationCode(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email;
  if (!GetString(*body, "email", email)) return Error(400, "email is required");
  auto row = ctx.db.One("SELECT id, verified FROM clients WHERE email = ?", {Lower(email)});
  if (!row) return Text(R"({"message":"Invalid email address"})", 404);
  // No mail goes out for an address that is already verified, so the client can go straight to
  // sign-in.
  if (row->Int(1)) return Error(409, "E-mail already verified");
  return Json(StartCodeFlow(ctx, row->Str(0), email, "verify"));
}

Reply VerifyEmail(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, code;
  if (!GetString(*body, "email", email) || !GetString(*body, "resetCode", code))
    return Error(400, "email and resetCode are required");
  std::string token = BearerOf(req);
  // On failure CheckCode has already put the fitting reply into err.
  auto client = CheckCode(ctx, token, "verify", email, code, err);
  if (!client) return err;
  ctx.db.Exec("UPDATE clients SET verified = 1 WHERE id = ?", {*client});
  // Once used, the token no longer passes CheckCode, so the same code cannot be sent again.
  ctx.db.Exec("UPDATE tokens SET state = 'used' WHERE hash = ?", {Sha256Hex(token)});
  return Text("Reset code verified");
}

Reply SignIn(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, password;
  if (!GetString(*body, "email", email) || !GetString(*body, "password", password))
    return Error(400, "Authentication failed: email and password are required");
  std::optional<Row> row =
      ctx.db.One("SELECT id, password_hash, verified FROM clients WHERE email = ?", {Lower(email)});
  std::string hash = row ? row->Str(1) : std::string();
  // Accounts created by GoogleSignIn are stored without a password hash, and the empty test turns
  // them away here. They get the same answer as an unknown e-mail or a wrong password.
  if (!row || hash.empty() ||
      crypto_pwhash_str_verify(hash.c_str(), password.c_str(), password.size()) != 0)
    return Error(401, "Authentication failed: wrong e-mail or password");
  // Tested after the password, so only someone who knows it learns that the e-mail is unverified.
  if (!row->Int(2)) return Error(403, "Authentication failed: e-mail not verified");
  // Replacing the old session and inserting the new one belong together: stopping halfway would
  // leave the client with no current token.
  return Transact(ctx, [&] { return AuthAnswer(ctx, row->Str(0)); });
}

Reply GoogleSignIn(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, username, idToken;
  if (!GetString(*body, "email", email) || !GetString(*body, "idToken", idToken))
    return Error(400, "Authentication failed: email and idToken are required");
  GetString(*body, "username", username);
  auto claims = VerifyIdToken(ctx, idToken);
  std::string tokenEmail;
  // The address in the body has to match the one in the verified claims, ignoring case; the body
  // alone proves nothing.
  if (!claims || !GetString(*claims, "email", tokenEmail) || Lower(tokenEmail) != Lower(email))
    return Error(401, "Authentication failed: the ID token was not accepted");
  email = Lower(email);
  auto row = ctx.db.One("SELECT id FROM clients WHERE email = ?", {email});
  std::string id;
  if (row) {
    id = row->Str(0);
    ctx.db.Exec("UPDATE clients SET verified = 1 WHERE id = ?", {id});
  } else {
    std::string base;
    // Builds the nickname from the username, or from the part of the e-mail before the @ when
    // there is none. Characters other than letters, digits, _ and . are dropped, and zeros fill it
    // up to three: "Li Na" becomes "LiNa" and "J" becomes "J00".
    for (char c : username.empty() ? email.substr(0, email.find('@')) : username) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') base += c;
    }
    while (base.size() < 3) base += '0';
    std::string nickname = base;
    // The first free name wins: when "LiNa" is taken, "LiNa2" is tried, then "LiNa3".
    for (int n = 2; ctx.db.One("SELECT 1 FROM clients WHERE nickname = ?", {nickname}); ++n)
      nickname = base + std::to_string(n);
    std::string fullName;
    GetString(*claims, "name", fullName);
    id = RandomHex(12);
    // There is no password hash in this insert, so SignIn refuses the account until ResetPassword
    // stores one.
    ctx.db.Exec(
        "INSERT INTO clients (id, email, nickname, fullname, referral_code, verified, "
        "balance_point, "
        "created) VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
        {id, email, nickname, fullName.empty() ? username : fullName, NewReferralCode(ctx),
         ctx.options.welcomeCoins, ctx.Now()});
  }
  return AuthAnswer(ctx, id);
}

// The answer is the same for a missing, malformed or unknown token, so signing out twice does no
// harm. Only session tokens are touched; a code flow's token sent here stays as it was.
Reply SignOut(Context& ctx, Request& req) {
  std::string token = BearerOf(req);
  if (TokenParses(token))
    ctx.db.Exec("UPDATE tokens SET state = 'revoked' WHERE hash = ? AND kind = 'session'",
                {Sha256Hex(token)});
  return Text("Logged out");
}

// Reports on a session token in plain text, and the client has to tell the sentences apart from a
// new token, which begins with kv1_. Changing the wording therefore changes the interface.
Reply RefreshToken(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, token;
  GetString(*body, "email", email);
  if (!GetString(*body, "token", token) || !TokenParses(token)) return Text("Token is malformed.");
  auto row = ctx.db.One(
      "SELECT t.client_id, t.state, t.expires, c.email FROM tokens t JOIN clients c ON c.id = "
      "t.client_id "
      "WHERE t.hash = ? AND t.kind = 'session'",
      {Sha256Hex(token)});
  if (!row || row->Str(3) != Lower(email)) return Text("Token is malformed.");
  std::string state = row->Str(1);
  // Tested before the expiry, so a device whose session was taken over hears the reason even after
  // its token has run out. Used or revoked tokens fall through to the malformed answer.
  if (state == "replaced") return Text("Account is used in other device.");
  if (state != "current") return Text("Token is malformed.");
  if (row->Int(2) > ctx.Now()) return Text("Token is valid.");
  // Reached only by a token that is still current but past its expiry. IssueToken marks it
  // replaced and returns its successor.
  return Text(IssueToken(ctx, row->Str(0), "session", ctx.options.tokenTtlSeconds));
}

// Three answers share one text field: empty for an unknown address, invalid_account for an
// unverified one, and otherwise the nickname.
Reply CheckEmail(Context& ctx, Request& req) {
  auto row = ctx.db.One("SELECT nickname, verified FROM clients WHERE email = ?",
                        {Lower(Trimmed(req.body))});
  if (!row) return Text("");
  if (!row->Int(1)) return Text("invalid_account");
  return Text(row->Str(0));
}

// Here "true" means the nickname is taken, not that it is free.
Reply CheckNickname(Context& ctx, Request& req) {
  return Text(ctx.db.One("SELECT 1 FROM clients WHERE nickname = ?", {Trimmed(req.body)})
                  ? "true"
                  : "false");
}

// Here "true" is the good answer: the code exists. Case is ignored as in SignUp, so both accept
// the same spellings.
Reply CheckReferralCode(Context& ctx, Request& req) {
  std::string code = Trimmed(req.body);
  bool known = !code.empty() &&
               ctx.db.One("SELECT 1 FROM clients WHERE referral_code = ? COLLATE NOCASE", {code});
  return Text(known ? "true" : "false");
}

Reply SendResetCode(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email;
  GetString(*body, "email", email);
  auto row = ctx.db.One("SELECT id FROM clients WHERE email = ?", {Lower(email)});
  // A body without an e-mail ends here too, since the text stays empty and matches no client.
  if (!row) return Text(R"({"message":"Invalid email address"})", 404);
  return Json(StartCodeFlow(ctx, row->Str(0), email, "reset"));
}

Reply VerifyResetCode(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, code;
  if (!GetString(*body, "email", email) || !GetString(*body, "resetCode", code))
    return Error(400, "email and resetCode are required");
  std::string token = BearerOf(req);
  if (!CheckCode(ctx, token, "reset", email, code, err)) return err;
  // This is the token's own verified column, not the client's. The state stays current, because
  // ResetPassword looks for a token that is both current and verified.
  ctx.db.Exec("UPDATE tokens SET verified = 1 WHERE hash = ?", {Sha256Hex(token)});
  return Text("Reset code verified");
}

Reply ResetPassword(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email, password;
  if (!GetString(*body, "email", email) || !GetString(*body, "newPassword", password))
    return Error(400, "email and newPassword are required");
  if (!PasswordRuleOk(password))
    return Error(400, "The password needs 8 characters with a letter and a digit");
  // Hashing is slow on purpose, so it is done before the transaction begins and does not hold up
  // other writes.
  std::string hash = HashPassword(password, ctx.options.fastHash);
  std::string token = BearerOf(req);
  return Transact(ctx, [&]() -> Reply {
    // The token has to pass every condition in one query: right kind, current, code confirmed, not
    // expired. A token whose code was never checked finds no row.
    auto row =
        TokenParses(token)
            ? ctx.db.One(
                  "SELECT t.client_id, c.email FROM tokens t JOIN clients c ON c.id = t.client_id "
                  "WHERE t.hash = ? AND t.kind = 'reset' AND t.state = 'current' AND t.verified = "
                  "1 "
                  "AND t.expires > ?",
                  {Sha256Hex(token), ctx.Now()})
            : std::nullopt;
    if (!row) return Error(401, "Unauthorized: the reset code was not verified");
    if (row->Str(1) != Lower(email))
      return Error(400, "The e-mail does not match the code request");
    std::string id = row->Str(0);
    // The reset code reached the mailbox, which proves the address as well, so an unverified
    // account can sign in afterwards.
    ctx.db.Exec("UPDATE clients SET password_hash = ?, verified = 1 WHERE id = ?", {hash, id});
    ctx.db.Exec("UPDATE tokens SET state = 'used' WHERE hash = ?", {Sha256Hex(token)});
    // Ends the session opened with the old password. The state is 'revoked' and not 'replaced', so
    // RefreshToken does not tell that device about another one.
    ctx.db.Exec(
        "UPDATE tokens SET state = 'revoked' WHERE client_id = ? AND kind = 'session' AND state = "
        "'current'",
        {id});
    return Text("Password reset successfully");
  });
}

}  // namespace

// Tests the form only, before a hash or a query is spent on the text. The length is the 4
// characters of the prefix plus 64 hex digits, two for each of the 32 random bytes IssueToken asks
// for. Capital hex digits are refused.
bool TokenParses(const std::string& token) {
  if (token.size() != 68 || token.compare(0, 4, "kv1_") != 0) return false;
  for (size_t i = 4; i < token.size(); ++i) {
    char c = token[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string IssueToken(Context& ctx, const std::string& clientId, const std::string& kind,
                       int64_t ttlSeconds) {
  // Keeps one current session per client. The other kinds are retired by StartCodeFlow before it
  // calls this, so a new kind needs its own rule.
  if (kind == "session")
    ctx.db.Exec(
        "UPDATE tokens SET state = 'replaced' WHERE client_id = ? AND kind = 'session' AND state = "
        "'current'",
        {clientId});
  std::string token = "kv1_" + RandomHex(32);
  int64_t now = ctx.Now();
  // Only the hash is stored, so the returned text is the one copy of the token and cannot be read
  // back from the table.
  ctx.db.Exec(
      "INSERT INTO tokens (hash, client_id, kind, state, created, expires) VALUES (?, ?, ?, "
      "'current', ?, ?)",
      {Sha256Hex(token), clientId, kind, now, now + ttlSeconds});
  return token;
}

// Gives the client behind a session token, or none when it is malformed, unknown, replaced,
// revoked or expired. Tokens of code flows are refused by their kind, so they cannot stand in for
// a sign-in.
std::optional<std::string> SessionClient(Context& ctx, const std::string& token) {
  if (!TokenParses(token)) return std::nullopt;
  auto row = ctx.db.One(
      "SELECT client_id FROM tokens WHERE hash = ? AND kind = 'session' AND state = 'current' AND "
      "expires > ?",
      {Sha256Hex(token), ctx.Now()});
  if (!row) return std::nullopt;
  return row->Str(0);
}

// The result carries its own salt and cost settings, so SignIn verifies fast and slow hashes
// alike, and changing the cost leaves stored passwords valid. The fast setting uses libsodium's
// minimum time and memory.
std::string HashPassword(const std::string& password, bool fast) {
  char out[crypto_pwhash_STRBYTES];
  unsigned long long ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(out, password.c_str(), password.size(), ops, mem) != 0) return {};
  return out;
}

// Each variant is hashed once, on first use, and then kept for the life of the program, so
// repeated calls cost nothing and the returned reference stays valid.
const std::string& SeedPasswordHash(bool fast) {
  if (fast) {
    static const std::string fastHash = HashPassword("kivo1234", true);
    return fastHash;
  }
  static const std::string slowHash = HashPassword("kivo1234", false);
  return slowHash;
}

// Needs at least 8 bytes with a letter and a digit among them: "abcdefg1" passes, "abcdefgh" has
// no digit, and "abc1" is too short. SignUp and ResetPassword share it, so the two cannot drift
// apart.
bool PasswordRuleOk(const std::string& password) {
  bool letter = false, digit = false;
  for (char c : password) {
    if (std::isalpha(static_cast<unsigned char>(c))) letter = true;
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
  }
  return password.size() >= 8 && letter && digit;
}

bool EmailRuleOk(const std::string& email) {
  static const std::regex re(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)");
  return email.size() < 200 && std::regex_match(email, re);
}

// Counts code points rather than bytes: "né" is three bytes and counts as 2. It does not check
// that the text is valid UTF-8.
size_t CharacterCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;  // every byte but UTF-8 continuation bytes starts a character
  return n;
}

bool NicknameRuleOk(const std::string& nickname) {
  // Counted in characters, as the client's field limit is: an Arabic nickname of 40 letters
  // is 80 bytes.
  size_t length = CharacterCount(nickname);
  // Three characters is the shortest nickname, and the maximum itself is still allowed.
  if (length <= 2 || length > kNicknameMaxCharacters) return false;
  for (char c : nickname) {
    if (std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Draws until a code is free: "a1b2c3" becomes "KVA1B2C3". Every code made here is in capitals, so
// the exact comparison is enough, while the lookups of typed codes ignore case.
std::string NewReferralCode(Context& ctx) {
  for (;;) {
    std::string code = "KV";
    for (char c : RandomAlnum(6, true))
      code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!ctx.db.One("SELECT 1 FROM clients WHERE referral_code = ?", {code})) return code;
  }
}

// Every route uses Auth::None, because these requests come before a session exists or bring a
// token that the handler checks itself. The three with locked set to false, sign-up, password
// sign-in and password reset, are the ones whose handlers do slow password hashing and call
// Transact themselves; a handler changed to or from that pattern needs its flag changed too.
void RegisterAccounts(Router& r) {
  r.Add("POST", "/api/auth/clientRegister", Auth::None, "sign-up (unverified account)", SignUp)
      .locked = false;
  r.Add("POST", "/api/verifyMail/sendResetCode", Auth::None, "mail a verification code",
        SendVerificationCode);
  r.Add("POST", "/api/verifyMail/verify", Auth::None,
        "check the verification code (bearer: verification token)", VerifyEmail);
  r.Add("POST", "/api/auth/authenticate/CLIENT", Auth::None, "sign-in with e-mail and password",
        SignIn)
      .locked = false;
  r.Add("POST", "/api/auth/authenticate/Oauth2", Auth::None,
        "Google sign-in with the stand-in's ID token", GoogleSignIn);
  r.Add("POST", "/api/auth/logout", Auth::None, "sign-out", SignOut);
  r.Add("POST", "/api/auth/refresh-token/CLIENT", Auth::None, "token validation", RefreshToken);
  r.Add("POST", "/app/client/checkEmail", Auth::None, "e-mail check (bare body)", CheckEmail);
  r.Add("POST", "/app/client/checkNickname", Auth::None, "nickname check (bare body)",
        CheckNickname);
  r.Add("POST", "/app/client/checkReferralCode", Auth::None, "referral code check (bare body)",
        CheckReferralCode);
  r.Add("POST", "/api/password/sendResetCode", Auth::None, "mail a password reset code",
        SendResetCode);
  r.Add("POST", "/api/password/verify", Auth::None, "check the reset code (bearer: reset token)",
        VerifyResetCode);
  r.Add("POST", "/api/password/reset", Auth::None, "set the new password (bearer: reset token)",
        ResetPassword)
      .locked = false;
}

}  // namespace kivo::server
