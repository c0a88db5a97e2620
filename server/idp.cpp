// Stand-in for Google's identity provider, for a desktop app: OAuth 2.0 authorisation code
// with PKCE (S256) and a loopback redirect, and a token endpoint that issues an ID token
// signed with the Ed25519 key of the settings. POST /idp/approve lets tests finish the flow
// over HTTP without a browser.
#include <sodium.h>

#include <regex>

#include "server/accounts.h"
#include "server/context.h"

namespace kivo::server {

namespace {

// Lifetimes in seconds: five minutes to exchange a code, one hour for an ID token.
constexpr int64_t kCodeTtl = 5 * 60;
constexpr int64_t kIdTokenTtl = 3600;
// Sent both in the token header and in the published key list, so that a client can match the
// token to its key; the two must stay equal.
constexpr const char* kKeyId = "kivo-idp-1";

// Makes request values fit for the double-quoted attributes and the text of the pages below.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// Form fields of a browser post, or members of a JSON body.
std::string Field(const Request& req, const json& body, const char* name) {
  // A string member of the JSON body wins over a query field of the same name. For a form post the
  // body is null, so the query is read directly.
  std::string v;
  if (body.is_object() && GetString(body, name, v)) return v;
  return req.Query(name);
}

bool LoopbackRedirect(const std::string& uri) {
  static const std::regex re(
      R"(^http://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?(/[^?#]*)?$)");
  return std::regex_match(uri, re);
}

// The S256 transform of PKCE: the SHA-256 digest of the verifier in base64url. The 32 bytes give
// 43 characters without padding, the minimum length accepted for a challenge.
std::string Challenge(const std::string& verifier) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()),
                     verifier.size());
  return Base64Url(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool Bytes(const std::string& hex, unsigned char* out, size_t size) {
  size_t len = 0;
  // With no ignore set and no end pointer, sodium_hex2bin fails on any character that is not hex.
  // The length check then refuses a value too short to fill the buffer, so a key is taken whole or
  // not at all.
  return sodium_hex2bin(out, size, hex.c_str(), hex.size(), nullptr, &len, nullptr) == 0 &&
         len == size;
}

// Checks of an authorisation request; empty when it holds.
std::string CheckAuthorisation(Context& ctx, const std::string& clientId,
                               const std::string& redirect, const std::string& challenge,
                               const std::string& method) {
  // Used by Authorize and again by Approve, because the hidden fields come back from the browser
  // and tests may post to Approve without opening the page.
  if (clientId != ctx.settings.googleClientId) return "unknown client_id";
  if (!LoopbackRedirect(redirect))
    return "redirect_uri must be a loopback address (http://127.0.0.1:PORT/...)";
  if (challenge.size() < 43 || challenge.size() > 128) return "code_challenge is required (PKCE)";
  if (method != "S256") return "code_challenge_method must be S256";
  return {};
}

Reply Authorize(Context& ctx, Request& req) {
  if (req.Query("response_type") != "code")
    return Html("<h1>Bad request</h1><p>response_type must be code</p>", 400);
  std::string clientId = req.Query("client_id"), redirect = req.Query("redirect_uri"),
              challenge = req.Query("code_challenge"), method = req.Query("code_challenge_method");
  std::string problem = CheckAuthorisation(ctx, clientId, redirect, challenge, method);
  // The problem is shown on this page and not sent to the redirect address, which may itself be
  // what failed the check.
  if (!problem.empty()) return Html("<h1>Bad request</h1><p>" + Escape(problem) + "</p>", 400);
  std::string hidden;
  // Nothing is stored before approval: the form carries the request to Approve in these hidden
  // fields. A further parameter that Approve needs from the authorisation request has to be added
  // to this list.
  for (const char* name :
       {"client_id", "redirect_uri", "code_challenge", "code_challenge_method", "state", "nonce"})
    hidden += std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
              Escape(req.Query(name)) + "\">";
  return Html(
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign in - Kivo "
      "identity</title></head>"
      "<body style=\"font-family:sans-serif;padding:2em\"><h1>Choose an account</h1>"
      "<p>to continue to Kivo</p><form method=\"post\" action=\"/idp/approve\">" +
      hidden +
      "<p><label>E-mail <input name=\"email\" type=\"email\" required></label></p>"
      "<p><label>Name <input name=\"name\"></label></p>"
      "<button id=\"approve\">Continue</button> <button name=\"deny\" "
      "value=\"1\">Cancel</button></form></body></html>");
}

// A JSON body, or null for a form post (its fields are in the query).
json FormOrJson(const Request& req) {
  auto parsed = ParseJson(req.body);
  return parsed ? std::move(*parsed) : json();
}

// Ends the authorisation step. It repeats the checks, stores a short-lived code with what
// TokenEndpoint must compare later, and sends the caller back to the redirect address with that
// code or with an error.
Reply Approve(Context& ctx, Request& req) {
  json body = FormOrJson(req);
  // The content type decides two things: whether a malformed body is an error, and whether the
  // answer is JSON holding the address or a real redirect.
  bool asJson = req.Header("content-type").rfind("application/json", 0) == 0;
  if (asJson && !body.is_object()) return Error(400, "Malformed JSON body");
  std::string clientId = Field(req, body, "client_id"), redirect = Field(req, body, "redirect_uri"),
              challenge = Field(req, body, "code_challenge"),
              method = Field(req, body, "code_challenge_method"), state = Field(req, body, "state"),
              nonce = Field(req, body, "nonce"), email = Lower(Field(req, body, "email")),
              name = Field(req, body, "name");
  std::string problem = CheckAuthorisation(ctx, clientId, redirect, challenge, method);
  if (!problem.empty()) return Error(400, problem);
  std::string location;
  // Any non-empty value cancels. The test comes before the e-mail rule, so cancelling needs no
  // valid address.
  if (!Field(req, body, "deny").empty()) {
    location = redirect + "?error=access_denied&state=" + UrlEncode(state);
  } else {
    if (!EmailRuleOk(email)) return Error(400, "a valid email is required");
    std::string code = RandomHex(16);
    ctx.db.Exec(
        "INSERT INTO idp_codes (code, redirect_uri, challenge, email, name, nonce, expires) VALUES "
        "(?, ?, ?, ?, ?, ?, ?)",
        {code, redirect, challenge, email, name, nonce, ctx.Now() + kCodeTtl});
    // The redirect address has passed the loopback check and so has no query of its own. The state
    // is the client's text and is encoded so that characters such as "&" do not split it.
    location = redirect + "?code=" + code + "&state=" + UrlEncode(state);
  }
  if (asJson) return Json({{"redirect", location}});
  return Redirect(location, 302);
}

// Exchanges a code for an ID token in this order: grant type and client, the code's row, the mark
// that it is used, the comparison with the authorisation request, and last the signing.
Reply TokenEndpoint(Context& ctx, Request& req) {
  json body = FormOrJson(req);
  // Gives the error shape that OAuth clients expect from a token endpoint, with status 400.
  auto oauthError = [](const char* code, const std::string& text) {
    return Json({{"error", code}, {"error_description", text}}, 400);
  };
  if (Field(req, body, "grant_type") != "authorization_code")
    return oauthError("unsupported_grant_type", "authorization_code only");
  std::string code = Field(req, body, "code"), redirect = Field(req, body, "redirect_uri"),
              clientId = Field(req, body, "client_id"),
              verifier = Field(req, body, "code_verifier");
  if (clientId != ctx.settings.googleClientId)
    return oauthError("invalid_client", "unknown client_id");
  auto row = ctx.db.One(
      "SELECT redirect_uri, challenge, email, name, nonce, expires, used FROM idp_codes WHERE code "
      "= ?",
      {code});
  // Column 6 is the used mark and column 5 the expiry. A code issued at 1000 expires at 1300 and
  // is refused from 1300 on. The three cases share one answer, so the client does not learn which
  // applied.
  if (!row || row->Int(6) || row->Int(5) <= ctx.Now())
    return oauthError("invalid_grant", "unknown, used or expired code");
  // The mark is written before the redirect address and verifier are compared, so it does not wait
  // for their result.
  ctx.db.Exec("UPDATE idp_codes SET used = 1 WHERE code = ?", {code});
  if (row->Str(0) != redirect)
    return oauthError("invalid_grant", "redirect_uri differs from the authorisation request");
  // Hashing the verifier must give the challenge stored at approval, which ties the exchange to
  // the client that began the sign-in.
  if (verifier.size() < 43 || verifier.size() > 128 || Challenge(verifier) != row->Str(1))
    return oauthError("invalid_grant", "code_verifier does not match the code_challenge");

  int64_t now = ctx.Now();
  // The "iss" and "aud" values must stay equal to what VerifyIdToken compares. "sub" is the first
  // 21 hex digits of the e-mail's hash, so it is the same at each sign-in. A token issued at 1000
  // has "exp" 4600.
  json claims = {{"iss", ctx.publicUrl + "/idp"},
                 {"aud", clientId},
                 {"azp", clientId},
                 {"sub", Sha256Hex(row->Str(2)).substr(0, 21)},
                 {"email", row->Str(2)},
                 {"email_verified", true},
                 {"name", row->Str(3)},
                 {"iat", now},
                 {"exp", now + kIdTokenTtl}};
  // Returned only if the authorisation request had one; otherwise the claim is left out and not
  // sent empty.
  if (!row->Str(4).empty()) claims["nonce"] = row->Str(4);
  // The signature covers this exact text, the encoded header and claims joined by a dot, so the
  // token must carry it unchanged.
  std::string signingInput =
      Base64Url(json{{"alg", "EdDSA"}, {"typ", "JWT"}, {"kid", kKeyId}}.dump()) + "." +
      Base64Url(claims.dump());
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  unsigned char sig[crypto_sign_BYTES];
  // Libsodium's Ed25519 secret key is 64 bytes, so the setting needs 128 hex digits; any other
  // length ends in the 500.
  if (!Bytes(ctx.settings.idpSecretKeyHex, sk, sizeof sk))
    return Error(500, "identity key unusable");
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(signingInput.data()),
                       signingInput.size(), sk);
  // An ordinary memset on a buffer that is not read again may be optimised away; sodium_memzero is
  // not.
  sodium_memzero(sk, sizeof sk);
  std::string idToken =
      signingInput + "." + Base64Url(std::string(reinterpret_cast<const char*>(sig), sizeof sig));
  // The access token is a fresh random value that is not stored here; the identity is in the ID
  // token.
  return Json({{"access_token", RandomHex(16)},
               {"token_type", "Bearer"},
               {"expires_in", kIdTokenTtl},
               {"scope", "openid email profile"},
               {"id_token", idToken}});
}

// The issuer must equal the "iss" claim, and the endpoint paths must match those in RegisterIdp,
// since clients take both from this document.
Reply Discovery(Context& ctx, Request&) {
  std::string base = ctx.publicUrl + "/idp";
  return Json({{"issuer", base},
               {"authorization_endpoint", base + "/authorize"},
               {"token_endpoint", base + "/token"},
               {"jwks_uri", base + "/keys"},
               {"response_types_supported", {"code"}},
               {"code_challenge_methods_supported", {"S256"}},
               {"id_token_signing_alg_values_supported", {"EdDSA"}}});
}

Reply Keys(Context& ctx, Request&) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  if (!Bytes(ctx.settings.idpPublicKeyHex, pk, sizeof pk))
    return Error(500, "identity key unusable");
  // The extra braces make "keys" an array with one key object, the form a JWKS has. "x" is the raw
  // public key in base64url.
  return Json({{"keys",
                {{{"kty", "OKP"},
                  {"crv", "Ed25519"},
                  {"alg", "EdDSA"},
                  {"use", "sig"},
                  {"kid", kKeyId},
                  {"x", Base64Url(std::string(reinterpret_cast<const char*>(pk), sizeof pk))}}}}});
}

}  // namespace

// Returns the claims of a token issued by TokenEndpoint, or nothing, with no reason given. The
// order matters: shape and algorithm, then the signature, then the claims, and the record of use
// last.
std::optional<json> VerifyIdToken(Context& ctx, const std::string& idToken) {
  // The first and last dots delimit the parts: in "h.p.s" they are at 1 and 3, so the payload has
  // 3 - 1 - 1 = 1 character. Equal positions mean a single dot and so a missing part.
  size_t a = idToken.find('.'), b = idToken.rfind('.');
  if (a == std::string::npos || a == b) return std::nullopt;
  auto header = FromBase64Url(idToken.substr(0, a));
  auto payload = FromBase64Url(std::string_view(idToken).substr(a + 1, b - a - 1));
  auto sig = FromBase64Url(std::string_view(idToken).substr(b + 1));
  // The verify call takes no signature length and reads crypto_sign_BYTES from the pointer, so the
  // size has to be checked first.
  if (!header || !payload || !sig || sig->size() != crypto_sign_BYTES) return std::nullopt;
  auto h = ParseJson(*header);
  // The algorithm is fixed here; the header may only confirm it, not choose another.
  if (!h || !h->is_object() || h->value("alg", "") != "EdDSA") return std::nullopt;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  if (!Bytes(ctx.settings.idpPublicKeyHex, pk, sizeof pk)) return std::nullopt;
  // Checks the first b bytes of the token as received, which are the encoded header and payload.
  // Encoding the parsed JSON again could give different bytes.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                  reinterpret_cast<const unsigned char*>(idToken.data()), b,
                                  pk) != 0)
    return std::nullopt;
  auto parsed = ParseJson(*payload);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  json& claims = *parsed;
  long long exp = 0;
  std::string iss, aud;
  if (!GetString(claims, "iss", iss) || iss != ctx.publicUrl + "/idp") return std::nullopt;
  if (!GetString(claims, "aud", aud) || aud != ctx.settings.googleClientId) return std::nullopt;
  // A token whose "exp" equals the current second is already refused.
  if (!GetInt(claims, "exp", exp) || exp <= ctx.Now()) return std::nullopt;
  // An ID token signs in once: a replay within its hour is refused. Used tokens are kept
  // until they would have expired anyway.
  ctx.db.Exec("DELETE FROM idp_used WHERE expires <= ?", {ctx.Now()});
  // One changed row means first use; a token seen before is ignored by the insert, changes no row
  // and is refused. This relies on hash being unique in the table. Being the last check, it does
  // not use up a token that failed an earlier one.
  if (ctx.db.Exec("INSERT OR IGNORE INTO idp_used (hash, expires) VALUES (?, ?)",
                  {Sha256Hex(idToken), exp}) != 1)
    return std::nullopt;
  return claims;
}

// Approve and TokenEndpoint are posts because they write codes and marks; the three GET routes
// only read settings and the request.
void RegisterIdp(Router& r) {
  r.Add("GET", "/idp/.well-known/openid-configuration", Auth::None, "identity provider discovery",
        Discovery);
  r.Add("GET", "/idp/keys", Auth::None, "identity provider public key (JWKS)", Keys);
  r.Add("GET", "/idp/authorize", Auth::None,
        "authorisation page (code + PKCE S256, loopback redirect)", Authorize);
  r.Add("POST", "/idp/approve", Auth::None,
        "approve as the given e-mail and name; JSON gives {\"redirect\":...}", Approve);
  r.Add("POST", "/idp/token", Auth::None, "code exchange: ID token signed with Ed25519",
        TokenEndpoint);
}

}  // namespace kivo::server
