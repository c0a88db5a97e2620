// Profile: the profile update and gift, avatars, the device token, the server date and the
// version check.
#include "server/accounts.h"
#include "server/context.h"
#include "server/wallet.h"

namespace kivo::server {

namespace {

// Used for both the credited movement and its echo in ClaimGift, so the two amounts cannot drift
// apart. The route summary in RegisterProfile repeats the figure as text and has to be changed
// with it.
constexpr long long kProfileGift = 200;

Reply Forbidden() {
  return Error(403, "Forbidden: the path names another client");
}

// The length test comes first, so phone[0] is read only from an 8-character text. An empty phone
// fails here, which is why EditProfile skips the call when the phone is empty.
bool PhoneRuleOk(const std::string& phone) {
  return phone.size() == 8 && std::string("2459").find(phone[0]) != std::string::npos;
}

// A partial update: the six stored values are loaded first, the members present in the body
// replace them, and the merged set is checked and written back whole. An absent member keeps its
// stored value, while an empty text clears a field whose rule allows it.
Reply EditProfile(Context& ctx, Request& req) {
  if (req.params[0] != req.clientId) return Forbidden();
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  auto cur = ctx.db.One(
      "SELECT nickname, fullname, phone, location, gender, date_of_birth FROM clients WHERE id = ?",
      {req.clientId});
  if (!cur) return Error(404, "Unknown client");
  std::string nickname = cur->Str(0), fullName = cur->Str(1), phone = cur->Str(2),
              location = cur->Str(3), gender = cur->Str(4), dob = cur->Str(5);
  for (auto [key, target] : {std::pair{"nickName", &nickname},
                             {"fullName", &fullName},
                             {"phoneNumber", &phone},
                             {"location", &location},
                             {"gender", &gender},
                             {"dateOfBirth", &dob}}) {
    // GetString returns false both for an absent member and for one of another type, so contains
    // tells them apart. A member sent as null is present but no text, and is refused.
    if (body->contains(key) && !GetString(*body, key, *target))
      return Error(400, std::string(key) + " must be a text");
  }
  // Unlike phone, gender and birth date below, the nickname has no exemption for an empty text,
  // and it is checked even when the body did not send it.
  if (!NicknameRuleOk(nickname)) return Error(400, "The nickname needs 3 characters and no space");
  if (!phone.empty() && !PhoneRuleOk(phone))
    return Error(400, "phoneNumber must be 8 digits starting with 2, 4, 5 or 9");
  if (!gender.empty() && gender != "female" && gender != "male")
    return Error(400, "gender must be female or male");
  if (!dob.empty() && !ParseIsoDate(dob)) return Error(400, "dateOfBirth must be yyyy-MM-dd");
  if (CharacterCount(fullName) > 100 || CharacterCount(location) > 100)
    return Error(400, "fullName and location are 100 characters at most");
  // Leaving out the player's own row lets an update that keeps the same nickname pass.
  if (ctx.db.One("SELECT 1 FROM clients WHERE nickname = ? AND id <> ?", {nickname, req.clientId}))
    return Error(409, "Nickname already taken");
  ctx.db.Exec(
      "UPDATE clients SET nickname = ?, fullname = ?, phone = ?, location = ?, gender = ?, "
      "date_of_birth = ? WHERE id = ?",
      {nickname, fullName, phone, location, gender, dob, req.clientId});
  return Json(ClientRecord(ctx, req.clientId));
}

Reply Avatars(Context& ctx, Request&) {
  json list = json::array();
  for (const Row& a : ctx.db.Query("SELECT id, picture FROM avatars ORDER BY position"))
    list.push_back({{"id", a.Str(0)}, {"avatarLink", ctx.Media(a.Str(1))}});
  return Json(list);
}

Reply SetPhoto(Context& ctx, Request& req) {
  if (req.params[0] != req.clientId) return Forbidden();
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string photo;
  if (!GetString(*body, "photo", photo)) return Error(400, "photo must be a text");
  for (const Row& a : ctx.db.Query("SELECT picture FROM avatars")) {
    if (ctx.Media(a.Str(0)) == photo) {
      ctx.db.Exec("UPDATE clients SET photo = ? WHERE id = ?", {a.Str(0), req.clientId});
      return Json(ClientRecord(ctx, req.clientId));
    }
  }
  return Error(400, "photo must be one of the avatars of /app/avatar");
}

// An account that has already claimed gets 409 even if its profile was emptied since, because the
// flag is tested before the fields.
Reply ClaimGift(Context& ctx, Request& req) {
  auto c = ctx.db.One(
      "SELECT gift_claimed, nickname, fullname, phone, location, gender, date_of_birth FROM "
      "clients WHERE id = ?",
      {req.clientId});
  if (!c) return Error(404, "Unknown client");
  if (c->Int(0)) return Error(409, "Profile gift already claimed");
  // Columns 1 to 6 are the profile fields in the order of the SELECT, after the flag in column 0.
  // A column added to the query moves these bounds.
  for (size_t i = 1; i <= 6; ++i) {
    if (c->Str(i).empty()) return Error(400, "Complete the profile first");
  }
  ctx.db.Exec("UPDATE clients SET gift_claimed = 1 WHERE id = ?", {req.clientId});
  Move(ctx, req.clientId, "COIN", kProfileGift, "Profile gift claimed");
  // The client credits the gift locally and journals it: that entry is absorbed.
  AddEcho(ctx, req.clientId, "COIN", "add", kProfileGift, "Profile gift claimed");
  return Text("Profile gift claimed");
}

Reply GiftState(Context& ctx, Request& req) {
  auto c = ctx.db.One("SELECT gift_claimed FROM clients WHERE id = ?", {req.clientId});
  if (!c) return Error(404, "Unknown client");
  return Text(c->Int(0) ? "true" : "false");
}

Reply DeviceToken(Context& ctx, Request& req) {
  if (req.params[0] != req.clientId) return Forbidden();
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string token;
  if (!GetString(*body, "deviceToken", token) || token.empty() || token.size() > 4096)
    return Error(400, "deviceToken must be a non-empty text");
  ctx.db.Exec("UPDATE clients SET device_token = ? WHERE id = ?", {token, req.clientId});
  return Text("Device token saved");
}

// Json puts the date in quotes as a JSON text, whereas SystemDate sends the same characters bare.
// The two are not interchangeable for a client that parses the body.
Reply DateNow(Context& ctx, Request&) {
  return Json(IsoTime(ctx.Now()));
}
Reply SystemDate(Context& ctx, Request&) {
  return Text(IsoTime(ctx.Now()));
}
Reply Version(Context& ctx, Request&) {
  return Text(ctx.options.appVersion);
}

}  // namespace

// Each pattern is a regex whose group becomes params[0], which the handler compares with the
// token's own client. The group may match an empty id, and that comparison then refuses it.
void RegisterProfile(Router& r) {
  r.Add("PUT", "/app/client/profile/([^/]*)", Auth::Bearer, "profile update", EditProfile);
  r.Add("GET", "/app/avatar", Auth::Bearer, "avatar list", Avatars);
  r.Add("PUT", "/app/client/photo/([^/]*)", Auth::Bearer, "avatar choice", SetPhoto);
  r.Add("GET", "/app/client/claimProfileGift", Auth::Bearer,
        "profile gift, 200 coins once per account", ClaimGift)
      .ledger = "gift";
  r.Add("GET", "/app/client/profileGift", Auth::Bearer,
        "whether the profile gift was claimed: true or false", GiftState);
  r.Add("PUT", "/app/client/device-token/([^/]*)", Auth::Bearer, "push device token", DeviceToken);
  r.Add("GET", "/app/date/now", Auth::None, "server date as a JSON text", DateNow);
  r.Add("GET", "/app/room/system_date", Auth::None, "server date as plain text", SystemDate);
  r.Add("GET", "/app/version/android", Auth::None, "required client version", Version);
}

}  // namespace kivo::server
