#pragma once
// The wallet: the client record with its balances, ticket changes, the coin journal,
// conversions, the history and the winners.
#include <string>

#include "server/context.h"

namespace kivo::server {

// A change that the server already applied and that the client will echo through its coin
// journal or a ticket request; the echo is absorbed once, crediting and charging nothing.
// A participation names its room: a new one replaces the echo still waiting for that room.
// A participation that names the key of the request it leads to (`journalKey`) leaves an echo
// that absorbs that request only, whatever its amount, and replaces no other echo.
void AddEcho(Context& ctx, const std::string& clientId, const std::string& currency,
             const std::string& operation, long long amount, const std::string& tag,
             const std::string& roomId = {}, const std::string& journalKey = {});

// The catalogue's product record in the language given.
json ProductJson(Context& ctx, const std::string& productId, const std::string& lang,
                 const std::string& gameLogo);

}  // namespace kivo::server
