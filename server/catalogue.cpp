/*
 * Answers the catalogue requests: start-up pictures, games, room lists, joining a room and
 * adverts. The room lists read one joined row per room through kRoomSelect, and RoomFromRow or the
 * handler itself turns that row into JSON. Joining goes through Participate, which charges the
 * wallet and then stores a row in participations, or through PrivateRoom, which stores the row
 * without a charge. That table is the shared state: it feeds isPlayed, the score data and the
 * ranking of closed rooms. RegisterCatalogue binds the handlers to their routes and sign-in
 * levels.
 */
#include "server/catalogue.h"

#include <unordered_set>

#include "server/idempotency.h"
#include "server/wallet.h"

namespace kivo::server {

// These names serve twice: as the keys looked up in a partner's stored billboards and as the keys
// of the details object sent out. Renaming one here leaves pictures stored under the old name
// unread.
const char* const kBillboardSlots[8] = {"woodad", "tvad",   "carre",  "hrec",
                                        "ovniad", "circle", "poster", "vrec"};

namespace {

// A room with its game, partner and product in one row: a page of rooms is one query. The
// product's columns start at kRoomProductAt (ProductFromRow's order).
constexpr const char* kRoomSelect =
    "SELECT r.id, r.fee_coin, r.fee_ticket, r.finish, r.product_id, g.name, p.logo, p.link, "
    "p.id, p.bonus_picture, p.billboards, r.texts, g.kind, g.logo, r.kind, "
    "pr.id, pr.idv, pr.image, pr.category, pr.added, pr.texts, "
    "(SELECT group_concat(name, ' ') FROM pictures_used "
    "WHERE name IN (pr.image || '_en', pr.image || '_fr', pr.image || '_ar')) "
    "FROM rooms r JOIN games g ON g.id = r.game_id JOIN partners p ON p.id = r.partner_id "
    "LEFT JOIN products pr ON pr.id = r.product_id ";
// Fifteen columns, 0 to 14, come before pr.id in kRoomSelect. A column added ahead of the
// product's moves this number and the indexes read by hand, such as 12 for the game kind and 14
// for the room kind, so all of them must change together.
constexpr size_t kRoomProductAt = 15;

// The rooms the player takes part in, asked once for a whole page.
std::unordered_set<std::string> PlayedRooms(Context& ctx, const std::string& clientId) {
  // An empty client id gives an empty set without a query, so each room built from it reports
  // isPlayed as false.
  std::unordered_set<std::string> played;
  if (clientId.empty()) return played;
  for (const Row& r :
       ctx.db.Query("SELECT room_id FROM participations WHERE client_id = ?", {clientId}))
    played.insert(r.Str(0));
  return played;
}

// Returns false when the range is broken, and callers must then refuse the request. Text that is
// not a number reads as 0, so "size=abc" is refused while "page=abc" means the first page.
bool Paging(const Request& req, long long& page, long long& size) {
  page = std::atoll(req.Query("page", "0").c_str());
  size = std::atoll(req.Query("size", "50").c_str());
  return page >= 0 && size > 0 && size <= 500;
}

// Billboards are placed in the platformer's scenes; the quiz has the partner level picture.
json DetailsJson(Context& ctx, const Row& room, bool withBonus) {
  // The shared pointer is held in a local because billboards is a reference into the document it
  // owns; taking the reference straight from the temporary could leave it dangling.
  std::shared_ptr<const json> stored = StoredJson(room.Str(10));
  const json& billboards = *stored;
  json details = json::object();
  bool platformer = room.Str(12) == "platformer";
  // Each slot gets a list, empty when the partner has no picture for it or the game is not a
  // platformer, so a reader of details can index the eight keys without testing for them.
  for (const char* slot : kBillboardSlots) {
    json list = json::array();
    if (platformer && billboards.is_object() && billboards.contains(slot)) {
      for (const auto& name : billboards.at(slot))
        list.push_back(ctx.Media(name.get<std::string>()));
    }
    details[slot] = list;
  }
  if (withBonus && room.Str(12) == "quiz") details["bonusLevel"] = ctx.Media(room.Str(9));
  return details;
}

// PLAYED: the rooms the player takes part in (PlayedRooms).
json RoomFromRow(Context& ctx, const Row& row, const std::string& lang,
                 const std::unordered_set<std::string>& played) {
  // The row must come from kRoomSelect, since its columns are read by position. The fields r.texts
  // and p.billboards hold JSON text and are unpacked here, with an empty slogan when the
  // language's texts have none.
  std::string kind = row.Str(12);
  json room = {{"id", row.Str(0)},
               {"registerFeeCoin", row.Int(1)},
               {"registerFeeTicket", row.Int(2)},
               {"finishDate", IsoTime(row.Int(3))},
               {"product", ProductFromRow(ctx, row, kRoomProductAt, lang, ctx.Media(row.Str(13)))},
               {"gameName", row.Str(5)},
               {"partnerLogo", ctx.Media(row.Str(6))},
               {"partnerLink", row.Str(7)},
               {"backgroundLink", ""},
               {"partnerId", row.Str(8)},
               {"isPlayed", played.count(row.Str(0)) > 0},
               {"slogan", LocalisedObject(row.Str(11), lang).value("slogan", "")}};
  // Rooms of a "tap" game carry no details key. Endless rooms do carry it, but without the quiz's
  // bonusLevel picture.
  if (kind != "tap") room["details"] = DetailsJson(ctx, row, row.Str(14) != "endless");
  return room;
}

Reply Loading(Context& ctx, Request&) {
  // The six lists exist from the start, so a category with no rows is sent as an empty array and
  // not left out.
  json answer = {{"avatarIcons", json::array()},  {"games", json::array()},
                 {"regularRooms", json::array()}, {"endlessRooms", json::array()},
                 {"themes", json::array()},       {"ads", json::array()}};
  for (const Row& a : ctx.db.Query("SELECT picture FROM avatars ORDER BY position"))
    answer["avatarIcons"].push_back(ctx.Media(a.Str(0)));
  for (const Row& g : ctx.db.Query("SELECT id, images FROM games ORDER BY position")) {
    json images = json::array();
    for (const auto& name : json::parse(g.Str(1), nullptr, false))
      images.push_back(ctx.Media(name.get<std::string>()));
    answer["games"].push_back({{"id", g.Str(0)}, {"images", images}});
  }
  // Rooms of kind 'event' are left out here, as they are reached by code through PrivateRoom. This
  // answer has no isPlayed, so the route can work without a signed-in player.
  for (const Row& r :
       ctx.db.Query(std::string(kRoomSelect) + "WHERE r.kind IN ('regular', 'endless') AND "
                                               "r.finish > ? ORDER BY r.created DESC, r.id",
                    {ctx.Now()})) {
    bool endless = r.Str(14) == "endless";
    // The product is built in full but just its itemImage is sent. The language is fixed to "EN"
    // because this route carries none.
    json item = {{"id", r.Str(0)},
                 {"product", ProductFromRow(ctx, r, kRoomProductAt, "EN", "")["itemImage"]},
                 {"partner", ctx.Media(r.Str(6))}};
    if (r.Str(12) != "tap") item["details"] = DetailsJson(ctx, r, !endless);
    // The query lets two kinds through, so a room that is not endless is a regular one.
    answer[endless ? "endlessRooms" : "regularRooms"].push_back(item);
  }
  for (const Row& p : ctx.db.Query(
           "SELECT name, kind FROM pictures_used WHERE kind IN ('theme', 'ad') ORDER BY name"))
    answer[p.Str(1) == "theme" ? "themes" : "ads"].push_back(ctx.Media(p.Str(0)));
  return Json(answer);
}

Reply Games(Context& ctx, Request& req) {
  std::string lang = LangCode(req.params[0]);
  json list = json::array();
  for (const Row& g :
       ctx.db.Query("SELECT id, name, link, logo, locked, texts FROM games ORDER BY position")) {
    // Texts missing in the stored object fall back to an empty string or an empty array, so the
    // keys below are present for each game.
    json t = LocalisedObject(g.Str(5), lang);
    list.push_back({{"id", g.Str(0)},
                    {"nameGame", g.Str(1)},
                    {"gameLink", g.Str(2)},
                    {"logoGame", ctx.Media(g.Str(3))},
                    {"locked", g.Int(4) != 0},
                    {"description", t.value("description", "")},
                    {"bonuses", t.value("bonuses", json::array())},
                    {"gameGenre", t.value("genre", "")},
                    {"gameRules", t.value("rules", "")}});
  }
  return Json(list);
}

// Pages count from 0: page 2 with size 50 skips 100 rooms. The room id breaks ties between rooms
// created at the same moment; without it such rooms could swap places between two requests and
// appear twice or not at all.
Reply NewRooms(Context& ctx, Request& req) {
  long long page, size;
  if (!Paging(req, page, size)) return Error(400, "page must be 0 or more and size 1 to 500");
  std::string lang = LangCode(req.params[0]);
  json list = json::array();
  const auto played = PlayedRooms(ctx, req.clientId);
  for (const Row& r :
       ctx.db.Query(std::string(kRoomSelect) + "WHERE r.kind = 'regular' AND r.finish > ? ORDER BY "
                                               "r.created DESC, r.id LIMIT ? OFFSET ?",
                    {ctx.Now(), size, page * size}))
    list.push_back(RoomFromRow(ctx, r, lang, played));
  return Json(list);
}

// kRoomSelect ends before any WHERE, which lets this query add one more JOIN. The inner join keeps
// just the player's rooms, those closing soonest first. Its placeholder stands ahead of the one
// for finish, so the client id must be bound first.
Reply CurrentRooms(Context& ctx, Request& req) {
  std::string lang = LangCode(req.params[0]);
  json list = json::array();
  for (const Row& r : ctx.db.Query(
           std::string(kRoomSelect) +
               "JOIN participations pa ON pa.room_id = r.id AND pa.client_id = ? "
               "WHERE r.kind IN ('regular', 'event') AND r.finish > ? ORDER BY r.finish, r.id",
           {req.clientId, ctx.Now()})) {
    // The join already proves participation, so a set holding this one id makes isPlayed true
    // without calling PlayedRooms.
    json room = RoomFromRow(ctx, r, lang, {r.Str(0)});
    room["scoreData"] = ScoreDataJson(ctx, req.clientId, r.Str(0));
    list.push_back(room);
  }
  return Json(list);
}

// Endless rooms are listed without paging or a test on finish, in the order of their games.
Reply EndlessRooms(Context& ctx, Request& req) {
  std::string lang = LangCode(req.params[0]);
  json list = json::array();
  const auto played = PlayedRooms(ctx, req.clientId);
  for (const Row& r :
       ctx.db.Query(std::string(kRoomSelect) + "WHERE r.kind = 'endless' ORDER BY g.position"))
    list.push_back(RoomFromRow(ctx, r, lang, played));
  return Json(list);
}

Reply ClosedRooms(Context& ctx, Request& req) {
  long long page, size;
  if (!Paging(req, page, size)) return Error(400, "page must be 0 or more and size 1 to 500");
  std::string lang = LangCode(req.params[0]);
  json list = json::array();
  // The test finish <= now is the exact opposite of the one in NewRooms, so at a given moment a
  // regular room belongs to one list or the other, not both.
  for (const Row& r :
       ctx.db.Query(std::string(kRoomSelect) + "WHERE r.kind = 'regular' AND r.finish <= ? ORDER "
                                               "BY r.finish DESC, r.id LIMIT ? OFFSET ?",
                    {ctx.Now(), size, page * size})) {
    // A column name cannot be bound as a parameter, so it is pasted into the SQL. In that query,
    // ORDER BY 3 means the third selected column, the score; with equal scores the earlier
    // participant ranks higher, and ten at most are listed.
    std::string column = ScoreColumn(r.Str(12));
    json participants = json::array();
    for (const Row& p :
         ctx.db.Query("SELECT c.nickname, c.photo, pa." + column +
                          " FROM participations pa JOIN clients c ON c.id = pa.client_id "
                          "WHERE pa.room_id = ? ORDER BY 3 DESC, pa.created LIMIT 10",
                      {r.Str(0)}))
      participants.push_back({{"nickName", p.Str(0)},
                              {"photo", p.Str(1).empty() ? "" : ctx.Media(p.Str(1))},
                              {"score", p.Int(2)}});
    json product = ProductFromRow(ctx, r, kRoomProductAt, lang, ctx.Media(r.Str(13)));
    list.push_back({{"id", r.Str(0)},
                    {"itemImage", product["itemImage"]},
                    {"productName", product["productName"]},
                    {"gameName", r.Str(5)},
                    {"gameLogo", ctx.Media(r.Str(13))},
                    {"partnerLogo", ctx.Media(r.Str(6))},
                    {"partnerLink", r.Str(7)},
                    {"listParticipant", participants}});
  }
  return Json(list);
}

// The checks run before anything is written: payment type, journal key, room, closing time, then
// balance. A repeated call for the same room succeeds without a second charge. With a fee of 30,
// the first answer has charged 30; the second has charged 0 and alreadyParticipating true, yet
// still registers an echo of 30.
Reply Participate(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string type;
  if (!GetString(*body, "paymentType", type) || (type != "KIVOCOIN" && type != "TICKET"))
    return Error(400, "paymentType must be KIVOCOIN or TICKET");
  // The key of the journal entry (or ticket request) that spends this fee on the client.
  bool named = req.headers.count("idempotency-journal-key") > 0;
  std::string journalKey = req.Header("idempotency-journal-key");
  if (named && !ValidIdempotencyKey(journalKey))
    return Error(400, "Idempotency-Journal-Key must be 32 lowercase hex digits");
  auto room = ctx.db.One("SELECT fee_coin, fee_ticket, finish, kind FROM rooms WHERE id = ?",
                         {req.params[0]});
  if (!room) return Error(404, "Unknown room");
  // This comes before the look-up of an existing participation, so a player who already joined is
  // refused too once the room has closed.
  if (room->Int(2) <= ctx.Now()) return Error(400, "Room is closed");
  bool coins = type == "KIVOCOIN";
  long long fee = coins ? room->Int(0) : room->Int(1);
  // The wallet's currency names differ from the request's payment types: KIVOCOIN is booked as
  // COIN.
  std::string currency = coins ? "COIN" : "TICKET";
  bool already = ctx.db
                     .One("SELECT 1 FROM participations WHERE client_id = ? AND room_id = ?",
                          {req.clientId, req.params[0]})
                     .has_value();
  long long charged = 0;
  if (!already) {
    // A free room skips the wallet entirely. The charge comes before the insert, so a player who
    // cannot pay gets an error and no participation row.
    if (fee > 0 && !Move(ctx, req.clientId, currency, -fee, "Room participation"))
      return Error(400, coins ? "Not enough coins" : "Not enough tickets");
    charged = fee;
    ctx.db.Exec(
        "INSERT INTO participations (client_id, room_id, payment_type, charged, created, updated) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {req.clientId, req.params[0], type, charged, ctx.Now(), ctx.Now()});
  }
  // The client spends the fee again through its journal or a ticket request: absorb that.
  // One echo per accepted participation, charged or not: the named entry's, whatever amount
  // the client journals (its price may be stale), or by amount, replacing one still waiting.
  if (fee > 0 || named)
    AddEcho(ctx, req.clientId, currency, "sub", fee, "participation", req.params[0], journalKey);
  // Read after the charge, so the balances in the answer include it.
  json record = ClientRecord(ctx, req.clientId);
  return Json({{"roomId", req.params[0]},
               {"paymentType", type},
               {"charged", charged},
               {"alreadyParticipating", already},
               {"balancePoint", record["balancePoint"]},
               {"balanceTicket", record["balanceTicket"]},
               {"scoreData", ScoreDataJson(ctx, req.clientId, req.params[0])}});
}

Reply PrivateRoom(Context& ctx, Request& req) {
  auto room = ctx.db.One("SELECT id FROM rooms WHERE kind = 'event' AND code = ? AND finish > ?",
                         {req.params[0], ctx.Now()});
  // An unknown code and a finished event get the same empty 404, and neither stores a
  // participation.
  if (!room) return Text("", 404);
  std::string id = room->Str(0);
  // Coming back with the same code must not fail, so a row that would break a uniqueness
  // constraint is skipped and the stored one, with its scores, stays. The insert precedes RoomJson
  // so that the room is already reported as played.
  ctx.db.Exec(
      "INSERT OR IGNORE INTO participations (client_id, room_id, payment_type, charged, created, "
      "updated) "
      "VALUES (?, ?, 'PRIVATE', 0, ?, ?)",
      {req.clientId, id, ctx.Now(), ctx.Now()});
  std::string lang = LangCode(req.Query("lang", "EN"));
  return Json(RoomJson(ctx, id, lang, req.clientId));
}

Reply Ads(Context& ctx, Request& req) {
  long long n = std::atoll(req.params[0].c_str());
  if (n <= 0 || n > 50) return Error(400, "the number of pictures must be 1 to 50");
  auto ads = ctx.db.Query("SELECT name FROM pictures_used WHERE kind = 'ad' ORDER BY name");
  json list = json::array();
  // The pictures repeat until n are listed: with three adverts a, b, c and n = 5 the answer is a,
  // b, c, a, b. The test for an empty table prevents a division by zero in the remainder and gives
  // an empty list.
  for (long long i = 0; i < n && !ads.empty(); ++i)
    list.push_back(ctx.Media(ads[i % ads.size()].Str(0)));
  return Json(list);
}

}  // namespace

// The result goes straight into SQL text, so it must remain a fixed column name of participations
// and not be derived from the argument. Kinds other than the two named use score.
std::string ScoreColumn(const std::string& gameKind) {
  if (gameKind == "platformer") return "high_score";
  if (gameKind == "tap") return "entrys";
  return "score";
}

// Finds the room whatever its kind or closing time, and gives an empty object for an unknown id.
json RoomJson(Context& ctx, const std::string& roomId, const std::string& lang,
              const std::string& clientId) {
  auto row = ctx.db.One(std::string(kRoomSelect) + "WHERE r.id = ?", {roomId});
  return row ? RoomFromRow(ctx, *row, lang, PlayedRooms(ctx, clientId)) : json::object();
}

json ScoreDataJson(Context& ctx, const std::string& clientId, const std::string& roomId) {
  auto p = ctx.db.One(
      "SELECT current_level, score, high_score, bonus_level, entrys FROM participations WHERE "
      "client_id = ? AND room_id = ?",
      {clientId, roomId});
  // A player without a participation gets the starting values, with levels counted from 1 and
  // scores from 0, under the same keys as a stored row.
  if (!p) return {{"currentLevel", 1}, {"score", 0}, {"highScore", 0}, {"bonusLevel", 1}};
  return {{"currentLevel", p->Int(0)},
          {"score", p->Int(1)},
          {"highScore", p->Int(2)},
          {"bonusLevel", p->Int(3)}};
}

// Handlers read req.params[0] without checking that it exists, so a pattern whose handler does so
// must keep its capture group. The two routes that store participations require Auth::Bearer,
// because the row is written under req.clientId.
void RegisterCatalogue(Router& r) {
  r.Add("GET", "/app/loading", Auth::None, "every picture the client fetches at start-up", Loading);
  r.Add("GET", "/app/game/([A-Za-z]{2})", Auth::None, "games in the language", Games);
  r.Add("GET", "/app/room/new/([A-Za-z]{2})", Auth::Guest, "open rooms, newest first, paged",
        NewRooms);
  r.Add("GET", "/app/room/current/([A-Za-z]{2})", Auth::Guest,
        "rooms the player takes part in, with scoreData (none for a guest)", CurrentRooms);
  r.Add("GET", "/app/room/endless/([A-Za-z]{2})", Auth::Guest, "endless rooms", EndlessRooms);
  r.Add("GET", "/app/room/expired/([A-Za-z]{2})", Auth::Guest,
        "closed rooms with their participants, paged", ClosedRooms);
  r.Add("PUT", "/app/room/participate/([^/]+)", Auth::Bearer,
        "participation in coins or tickets (charged once)", Participate)
      .ledger = "participation";
  // The pattern (.+) accepts a code containing slashes, unlike the room id above, which stops at
  // the first one.
  r.Add("PUT", "/app/room/private_participant/(.+)", Auth::Bearer, "private event room by code",
        PrivateRoom);
  r.Add("GET", "/app/ads/([0-9]+)", Auth::Guest, "advertising picture addresses", Ads);
}

}  // namespace kivo::server
