#pragma once
// Exactly once for the money and score routes: a request that carries an Idempotency-Key is
// applied and its verdict recorded in one transaction, per client, for the account's life; a
// repeat gets the recorded verdict (with the balances of now) and changes nothing. Every
// execution that commits enters the ledger, so tests can count what was applied.
#include <string>
#include <string_view>

#include "server/router.h"

namespace kivo::server {

// 32 lowercase hex digits.
bool ValidIdempotencyKey(std::string_view key);

// Runs a route that names a ledger kind, inside the caller's transaction (Transact).
Reply RunOnce(Context& ctx, const Route& route, Request& req);

// Development views: the client's keys with their verdicts and repeat counts, and its ledger.
json IdempotencyJson(Context& ctx, const std::string& clientId);
json LedgerJson(Context& ctx, const std::string& clientId);

}  // namespace kivo::server
