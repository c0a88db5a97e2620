#pragma once
// Accounts: sign-up, e-mail verification, sign-in (password and Google), sign-out, token
// validation, password recovery and the form checks.
#include <optional>
#include <string>

#include "server/context.h"

namespace kivo::server {

// Tokens handed out look like "kv1_" + 64 hex digits; only their SHA-256 is stored.
bool TokenParses(const std::string& token);
std::string IssueToken(Context& ctx, const std::string& clientId, const std::string& kind,
                       int64_t ttlSeconds);
std::string HashPassword(const std::string& password, bool fast);
// The seed players share one hash of the seed password, computed once per process.
const std::string& SeedPasswordHash(bool fast);
bool PasswordRuleOk(const std::string& password);
bool EmailRuleOk(const std::string& email);
// The longest nickname, in characters; the client's nickname fields take as many.
inline constexpr size_t kNicknameMaxCharacters = 40;
bool NicknameRuleOk(const std::string& nickname);
// Characters of a UTF-8 text.
size_t CharacterCount(const std::string& text);
std::string NewReferralCode(Context& ctx);
// Identity token of the identity provider stand-in: claims when the signature and the
// issuer, audience and expiry hold and the token was not used before (it is used now).
std::optional<json> VerifyIdToken(Context& ctx, const std::string& idToken);

}  // namespace kivo::server
