// The mini-games' backend: progress per room, score reports, leaderboards and the quiz's
// question sets.
#include <sodium.h>

#include <algorithm>

#include "server/catalogue.h"
#include "server/context.h"

namespace kivo::server {

namespace {

// A quiz level is ten questions of at most 50 seconds each; a right answer earns its seconds
// left, twice with the double-score power-up. A report above this cannot come from one level.
constexpr long long kQuizLevelMax = 10 * 50 * 2;
constexpr long long kQuizLastLevel = 7;

struct RoomInfo {
  std::string kind;      // game kind: quiz, platformer, tap
  std::string roomKind;  // regular, endless, event
  int64_t finish = 0;
};

std::optional<RoomInfo> FindRoom(Context& ctx, const std::string& roomId) {
  auto row = ctx.db.One(
      "SELECT g.kind, r.kind, r.finish FROM rooms r JOIN games g ON g.id = r.game_id WHERE r.id = "
      "?",
      {roomId});
  if (!row) return std::nullopt;
  return RoomInfo{row->Str(0), row->Str(1), row->Int(2)};
}

json Progress(Context& ctx, const std::string& clientId, const std::string& roomId) {
  json p = ScoreDataJson(ctx, clientId, roomId);
  auto e = ctx.db.One("SELECT entrys FROM participations WHERE client_id = ? AND room_id = ?",
                      {clientId, roomId});
  p["entrys"] = e ? e->Int(0) : 0;
  return p;
}

Reply GetProgress(Context& ctx, Request& req) {
  if (!FindRoom(ctx, req.params[0])) return Error(404, "Unknown room");
  return Json(Progress(ctx, req.clientId, req.params[0]));
}

// {"details": {...}}: the quiz sends score and currentLevel (and bonusLevel after the partner
// level), the platformer its best highScore, the tap game its new entrys.
Reply ScoreReport(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  auto it = body->find("details");
  if (it == body->end() || !it->is_object()) return Error(400, "details must be an object");
  const json& d = *it;
  long long score = 0, level = 0, bonus = 0, high = 0, entrys = 0;
  bool hasScore = d.contains("score"), hasLevel = d.contains("currentLevel"),
       hasBonus = d.contains("bonusLevel"), hasHigh = d.contains("highScore"),
       hasEntrys = d.contains("entrys");
  if ((hasScore && !GetInt(d, "score", score)) || (hasLevel && !GetInt(d, "currentLevel", level)) ||
      (hasBonus && !GetInt(d, "bonusLevel", bonus)) || (hasHigh && !GetInt(d, "highScore", high)) ||
      (hasEntrys && !GetInt(d, "entrys", entrys)))
    return Error(400, "details members must be whole numbers");
  if (!hasScore && !hasLevel && !hasBonus && !hasHigh && !hasEntrys)
    return Error(400, "details holds none of score, currentLevel, bonusLevel, highScore, entrys");
  if (score < 0 || high < 0 || entrys < 0 || score > 1000000 || high > 100000000 || entrys > 100000)
    return Error(400, "score values out of range");
  if (hasLevel && (level < 1 || level > 8)) return Error(400, "currentLevel must be 1 to 8");
  if (hasBonus && bonus != 0 && bonus != 1) return Error(400, "bonusLevel must be 0 or 1");

  auto room = FindRoom(ctx, req.params[0]);
  if (!room) return Error(404, "Unknown room");
  if (!ctx.db.One("SELECT 1 FROM participations WHERE client_id = ? AND room_id = ?",
                  {req.clientId, req.params[0]}))
    return Error(403, "Not a participant of this room");
  json answer;
  if (room->finish <= ctx.Now() && room->roomKind != "endless") {
    // A report queued offline for a room that closed since: answered, so the queue drains,
    // but the final ranking stays as it was.
    answer = Progress(ctx, req.clientId, req.params[0]);
    answer["ignored"] = true;
    answer["message"] = "Room is closed";
    return Json(answer);
  }
  if (room->kind == "quiz") {
    // One report per level, each at most what a level can give: a regular level moves the
    // player from their level to the next, the partner level (bonusLevel 0) is played once.
    // Endless rooms have no levels to count and keep the bound only. A refused report is
    // answered like one for a closed room, so that the client's queue drains.
    auto p = ctx.db.One(
        "SELECT current_level, bonus_level FROM participations WHERE client_id = ? AND room_id = ?",
        {req.clientId, req.params[0]});
    std::string refusal;
    if (!hasScore || !hasLevel || hasHigh || hasEntrys) {
      refusal = "A quiz report holds score and currentLevel";
    } else if (score > kQuizLevelMax) {
      refusal = "More points than one level can give";
    } else if (room->roomKind != "endless") {
      bool partner = hasBonus && bonus == 0;
      bool ok = partner ? p->Int(1) == 1 && level == p->Int(0)
                        : !hasBonus && p->Int(0) <= kQuizLastLevel && level == p->Int(0) + 1;
      if (!ok) refusal = "This level was reported already";
    }
    if (!refusal.empty()) {
      answer = Progress(ctx, req.clientId, req.params[0]);
      answer["ignored"] = true;
      answer["message"] = refusal;
      return Json(answer);
    }
  }
  // The platformer's best is taken as reported until its runs can be verified. The level only
  // rises: a retried older report must not set the player back.
  ctx.db.Exec(
      "UPDATE participations SET score = score + ?, "
      "current_level = CASE WHEN ? THEN MAX(current_level, ?) ELSE current_level END, "
      "bonus_level = CASE WHEN ? THEN ? ELSE bonus_level END, "
      "high_score = MAX(high_score, ?, CASE WHEN ? THEN score + ? ELSE 0 END), "
      "entrys = entrys + ?, updated = ? WHERE client_id = ? AND room_id = ?",
      {score, hasLevel ? 1 : 0, level, hasBonus ? 1 : 0, bonus, high, room->kind == "quiz" ? 1 : 0,
       score, entrys, ctx.Now(), req.clientId, req.params[0]});
  return Json(Progress(ctx, req.clientId, req.params[0]));
}

json UserRow(Context& ctx, const Row& row, long long rank) {
  return {{"clientId", row.Str(0)},
          {"nickName", row.Str(1)},
          {"score", row.Int(3)},
          {"userRank", rank},
          {"paymentType", row.Str(4)},
          {"photo", row.Str(2).empty() ? json(nullptr) : json(ctx.Media(row.Str(2)))}};
}

std::vector<Row> Ranked(Context& ctx, const std::string& roomId, const std::string& column) {
  return ctx.db.Query(
      "SELECT c.id, c.nickname, c.photo, pa." + column +
          ", pa.payment_type FROM participations pa JOIN clients c ON c.id = pa.client_id "
          "WHERE pa.room_id = ? ORDER BY 4 DESC, pa.updated, c.nickname",
      {roomId});
}

Reply Leaderboard(Context& ctx, Request& req) {
  long long page = std::atoll(req.Query("page", "0").c_str());
  long long size = std::atoll(req.Query("size", "50").c_str());
  if (page < 0 || size <= 0 || size > 500)
    return Error(400, "page must be 0 or more and size 1 to 500");
  auto room = FindRoom(ctx, req.params[0]);
  if (!room) return Error(404, "Unknown room");
  auto rows = Ranked(ctx, req.params[0], ScoreColumn(room->kind));
  json board = json::array();
  json me = nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    long long rank = static_cast<long long>(i) + 1;
    if (static_cast<long long>(i) >= page * size && static_cast<long long>(i) < (page + 1) * size)
      board.push_back(UserRow(ctx, rows[i], rank));
    if (rows[i].Str(0) == req.clientId) {
      json u = UserRow(ctx, rows[i], rank);
      me = {{"rank", rank},
            {"nickName", u["nickName"]},
            {"score", u["score"]},
            {"photo", u["photo"]}};
    }
  }
  return Json({{"currentPlayerRank", me}, {"leaderboard", board}});
}

Reply Entries(Context& ctx, Request& req) {
  if (!FindRoom(ctx, req.params[0])) return Error(404, "Unknown room");
  auto p =
      ctx.db.One("SELECT entrys, updated FROM participations WHERE client_id = ? AND room_id = ?",
                 {req.clientId, req.params[0]});
  if (!p) return Text("");
  return Json({{"entrys", p->Int(0)}, {"refreshDate", IsoTime(p->Int(1))}});
}

Reply EntriesLeaderboard(Context& ctx, Request& req) {
  if (!FindRoom(ctx, req.params[0])) return Error(404, "Unknown room");
  auto rows = Ranked(ctx, req.params[0], "entrys");
  json list = json::array();
  for (size_t i = 0; i < rows.size() && i < 100; ++i)
    list.push_back(UserRow(ctx, rows[i], static_cast<long long>(i) + 1));
  return Json(list);
}

// "/app/quiz/" + language code or partner id + "/" + count. The optional "level" query picks
// one level's questions; without it the questions come from every level of the language.
Reply Quiz(Context& ctx, Request& req) {
  long long count = std::atoll(req.params[1].c_str());
  if (count < 1 || count > 200) return Error(400, "the question count must be 1 to 200");
  std::vector<Row> rows;
  const char* select =
      "SELECT id, question, theme, position, answers, right_answer, image FROM questions ";
  if (ctx.db.One("SELECT 1 FROM partners WHERE id = ?", {req.params[0]})) {
    // A partner's set is answered in the player's language (the "Accept-Language" header, a
    // language code); English when the header names none the set has.
    std::string lang = LangCode(req.Header("accept-language"));
    if (!ctx.db.One("SELECT 1 FROM questions WHERE partner_id = ? AND lang = ?",
                    {req.params[0], lang}))
      lang = "EN";
    rows = ctx.db.Query(
        std::string(select) + "WHERE partner_id = ? AND lang = ? ORDER BY position LIMIT ?",
        {req.params[0], lang, count});
  } else {
    if (req.params[0].size() != 2) return Error(404, "Unknown language code or partner id");
    std::string lang = LangCode(req.params[0]);
    long long level = std::atoll(req.Query("level", "0").c_str());
    rows = level > 0
               ? ctx.db.Query(
                     std::string(select) +
                         "WHERE partner_id IS NULL AND lang = ? AND level = ? ORDER BY position",
                     {lang, level})
               : ctx.db.Query(std::string(select) +
                                  "WHERE partner_id IS NULL AND lang = ? ORDER BY level, position",
                              {lang});
    // A fresh draw for every quiz.
    for (size_t i = rows.size(); i > 1; --i)
      std::swap(rows[i - 1], rows[randombytes_uniform(static_cast<uint32_t>(i))]);
    if (rows.size() > static_cast<size_t>(count)) rows.resize(static_cast<size_t>(count));
  }
  json data = json::array();
  for (const Row& q : rows) {
    data.push_back(
        {{"id", q.Str(0)},
         {"question", q.Str(1)},
         {"questionTheme", q.Str(2)},
         {"position", q.Int(3)},
         {"answers", json::parse(q.Str(4), nullptr, false)},
         {"rightAnswer", q.Str(5)},
         {"questionsImageURL", q.IsNull(6) ? json(nullptr) : json(ctx.Media(q.Str(6)))}});
  }
  return Json({{"data", data}});
}

}  // namespace

void RegisterGames(Router& r) {
  r.Add("GET", "/app/room/participant/([^/]+)", Auth::Bearer, "the player's progress in a room",
        GetProgress);
  r.Add("GET", "/app/room/progress/([^/]+)", Auth::Bearer, "quiz and platformer progress in a room",
        GetProgress);
  r.Add("PUT", "/app/room/update-score/([^/]+)", Auth::Bearer, "score report (quiz, platformer)",
        ScoreReport)
      .ledger = "score";
  r.Add("PUT", "/room/update-score/([^/]+)", Auth::Bearer, "entries report (tap game)", ScoreReport)
      .ledger = "score";
  r.Add("GET", "/app/room/leaderboard/([^/]+)", Auth::Bearer,
        "room leaderboard with currentPlayerRank, paged", Leaderboard);
  r.Add("GET", "/app/room/entries/([^/]+)", Auth::Bearer, "tap game entry total (empty when none)",
        Entries);
  r.Add("GET", "/app/room/entries-leaderboard/([^/]+)", Auth::Bearer, "tap game leaderboard",
        EntriesLeaderboard);
  r.Add("GET", "/app/quiz/([^/]+)/([0-9]+)", Auth::Bearer, "quiz question set", Quiz);
}

}  // namespace kivo::server
