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
// The product columns, in the order ProductFromRow reads them (with a table alias before each
// name where a query joins products: "pr.id, pr.idv, ..."). The last one names the pictures
// captioned in a language, so that a page of products needs no query per product.
inline constexpr const char* kProductColumns =
    "id, idv, image, category, added, texts, (SELECT group_concat(name, ' ') FROM pictures_used "
    "WHERE name IN (products.image || '_en', products.image || '_fr', products.image || '_ar'))";
// The product record from the columns of kProductColumns at AT in ROW; empty when they are null
// (a room whose product is gone).
json ProductFromRow(Context& ctx, const Row& row, size_t at, const std::string& lang,
                    const std::string& gameLogo);

}  // namespace kivo::server
