#pragma once
// The wallet: the client record with its balances, ticket changes, the coin journal,
// conversions, the history and the winners.
#include <string>

#include "server/context.h"

namespace kivo::server {

// A change that the server already applied and that the client will echo through its coin
// journal or a ticket request; the echo is absorbed once, crediting and charging nothing.
// A participation names its room: a new one replaces the echo still waiting for that room.
void AddEcho(Context& ctx, const std::string& clientId, const std::string& currency,
             const std::string& operation, long long amount, const std::string& tag,
             const std::string& roomId = {});

// The catalogue's product record in the language given.
json ProductJson(Context& ctx, const std::string& productId, const std::string& lang,
                 const std::string& gameLogo);

}  // namespace kivo::server
