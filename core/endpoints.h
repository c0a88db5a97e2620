#pragma once
// The backend's endpoints: every fixed path the client calls, with its method and the Api
// operation that carries it, and the request form of each Api operation. Api sends by these
// forms, and callers build their addresses from these rows, so a path is written once:
//
//   StartTask(Api::Post(Address(endpoints::kLogout), "", handler));
//   ApiAnswer a = Api::PutAsync(Address(endpoints::kClientCoins), body);  // ".../currency"
//   std::string url = Address(endpoints::kClientTickets, clientId);
//
// Paths that screens set in their layouts (the room lists, participation, the games'
// progress and leaderboards ...) are not here: they are settings of those screens.
#include <array>
#include <string>
#include <string_view>

#include "core/store_keys.h"
#include "engine/net/http_client.h"

namespace kivo {

// The operations of Api, one per request form.
enum class ApiOp {
  Post,
  PostAsync,
  PostWithLoading,
  PostWithApiKey,
  PostWithBearerTokenVerifEmail,
  PostWithBearerToken,
  PostWithBearerTokenAppJson,
  PostWithBearerTokenPasswordAppJson,
  Put,
  PutAsync,
  GetData,
  GetDataWithLoading,
  GetDataWithLoadingAsync,
  GetDataAsync,
  GetDataWithoutTokenAsync,
  GetDataWithoutToken,
  // Sent by its caller straight through the transport, with no header (the start-up
  // loading request, made before anyone signs in).
  OwnRequest,
};

// How one operation sends its request.
struct RequestForm {
  static constexpr double kNoOverlay = -1;
  static constexpr double kOverlayWithoutTimer = 0;

  net::HttpMethod method = net::HttpMethod::Get;
  bool json = false;                       // "Content-Type: application/json"
  const keys::StoreKey* bearer = nullptr;  // "Authorization" from this store key
  double overlay = kNoOverlay;             // seconds of the overlay's safety timer
  bool put = false;                        // the one-at-a-time rule of Put
  bool apiKey = false;                     // "x-api-key" from the settings
};

// Indexed by ApiOp.
using RequestForms = std::array<RequestForm, static_cast<size_t>(ApiOp::OwnRequest) + 1>;
inline constexpr RequestForms kRequestForms = [] {
  using net::HttpMethod;
  constexpr RequestForm kPostJson{.method = HttpMethod::Post, .json = true};
  constexpr RequestForm kBearerGet{.bearer = &keys::kToken};
  constexpr RequestForm kPutJson{.method = HttpMethod::Put, .json = true, .bearer = &keys::kToken};
  RequestForms f{};
  auto at = [&f](ApiOp op) -> RequestForm& { return f[static_cast<size_t>(op)]; };
  at(ApiOp::Post) = kPostJson;
  at(ApiOp::PostAsync) = kPostJson;
  at(ApiOp::PostWithLoading) = kPostJson;
  at(ApiOp::PostWithLoading).overlay = RequestForm::kOverlayWithoutTimer;
  at(ApiOp::PostWithApiKey) = kPostJson;
  at(ApiOp::PostWithApiKey).apiKey = true;
  at(ApiOp::PostWithBearerTokenVerifEmail) = kPostJson;
  at(ApiOp::PostWithBearerTokenVerifEmail).bearer = &keys::kTokenVerifMail;
  at(ApiOp::PostWithBearerTokenVerifEmail).overlay = 10;
  // No "Content-Type": the transport's default for a raw body.
  at(ApiOp::PostWithBearerToken) = {
      .method = net::HttpMethod::Post, .bearer = &keys::kToken, .overlay = 10};
  at(ApiOp::PostWithBearerTokenAppJson) = kPostJson;
  at(ApiOp::PostWithBearerTokenAppJson).bearer = &keys::kToken;
  at(ApiOp::PostWithBearerTokenAppJson).overlay = 10;
  at(ApiOp::PostWithBearerTokenPasswordAppJson) = kPostJson;
  at(ApiOp::PostWithBearerTokenPasswordAppJson).bearer = &keys::kTokenPassword;
  at(ApiOp::Put) = kPutJson;
  at(ApiOp::Put).put = true;
  at(ApiOp::PutAsync) = kPutJson;
  at(ApiOp::GetData) = kBearerGet;
  at(ApiOp::GetDataWithLoading) = kBearerGet;
  at(ApiOp::GetDataWithLoading).overlay = 10;
  // Removed by its 3 s timer only.
  at(ApiOp::GetDataWithLoadingAsync) = kBearerGet;
  at(ApiOp::GetDataWithLoadingAsync).overlay = 3;
  at(ApiOp::GetDataAsync) = kBearerGet;
  at(ApiOp::GetDataWithoutTokenAsync) = {};
  at(ApiOp::GetDataWithoutToken) = {};
  at(ApiOp::OwnRequest) = {};
  return f;
}();

constexpr const RequestForm& FormOf(ApiOp op) {
  return kRequestForms[static_cast<size_t>(op)];
}

// One backend endpoint. The address is the base address, the path, the fixed tail and the
// caller's suffix, concatenated with nothing in between.
struct Endpoint {
  std::string_view path;
  net::HttpMethod method;
  ApiOp op;
  std::string_view tail = {};
};

namespace endpoints {
using enum ApiOp;
using M = net::HttpMethod;

// Sign-in, sign-up and e-mail verification.
inline constexpr Endpoint kLogin{"/api/auth/authenticate/CLIENT", M::Post, Post};
inline constexpr Endpoint kSignUp{"/api/auth/clientRegister", M::Post, PostWithLoading};
inline constexpr Endpoint kSendVerifyCode{"/api/verifyMail/sendResetCode", M::Post,
                                          PostWithLoading};
inline constexpr Endpoint kVerifyCode{"/api/verifyMail/verify", M::Post,
                                      PostWithBearerTokenVerifEmail};
inline constexpr Endpoint kOauth2Login{"/api/auth/authenticate/Oauth2", M::Post, Post};
inline constexpr Endpoint kLogout{"/api/auth/logout", M::Post, Post};
inline constexpr Endpoint kTokenValidator{"/api/auth/refresh-token/CLIENT", M::Post, Post};
// Start-up, updates and advertising; the ads row takes the number of pictures wanted.
inline constexpr Endpoint kLoading{"/app/loading", M::Get, OwnRequest};
inline constexpr Endpoint kVersion{"/app/version/android", M::Get, GetDataWithoutToken};
inline constexpr Endpoint kAds{"/app/ads/", M::Get, GetDataAsync};
// Score reports, followed by the room id.
inline constexpr Endpoint kUpdateScore{"/app/room/update-score/", M::Put, PutAsync};
// Form checks.
inline constexpr Endpoint kCheckEmail{"/app/client/checkEmail", M::Post, Post};
inline constexpr Endpoint kCheckNickname{"/app/client/checkNickname", M::Post, Post};
inline constexpr Endpoint kCheckReferralCode{"/app/client/checkReferralCode", M::Post, Post};
inline constexpr Endpoint kClaimProfileGift{"/app/client/claimProfileGift", M::Get, GetData};
// The wallet: balances; tickets followed by the client id; coins at "/currency".
inline constexpr Endpoint kClient{"/app/client", M::Get, GetDataAsync};
inline constexpr Endpoint kClientTickets{"/app/client", M::Put, Put};
inline constexpr Endpoint kClientCoins{"/app/client", M::Put, PutAsync, "/currency"};
inline constexpr Endpoint kConvert{"/app/client/convert/", M::Put, Put};
// Rooms, winners and history; lists take the language code and paging.
inline constexpr Endpoint kClosedRooms{"/app/room/expired/", M::Get, GetDataAsync};
inline constexpr Endpoint kRoomParticipant{"/app/room/participant/", M::Get, GetDataWithLoading};
inline constexpr Endpoint kPrivateRoom{"/app/room/private_participant/", M::Put, PutAsync};
inline constexpr Endpoint kWinners{"/app/winner/", M::Get, GetDataAsync};
inline constexpr Endpoint kHistory{"/app/historic", M::Get, GetDataAsync};
// Referral.
inline constexpr Endpoint kReferralReward{"/app/referralReward", M::Get, GetData};
inline constexpr Endpoint kReferralList{"/app/client/referralList", M::Get, GetData};
inline constexpr Endpoint kSystemDate{"/app/room/system_date", M::Get, GetDataWithoutToken};
inline constexpr Endpoint kReminder{"/app/client/reminder", M::Post, PostWithBearerToken};
inline constexpr Endpoint kClaimReferralReward{"/app/client/claimReferralReward", M::Put, PutAsync};
// The prize wheel and scratch cards.
inline constexpr Endpoint kMinigame{"/app/minigame", M::Get, GetData};
inline constexpr Endpoint kMinigameUpdate{"/app/minigame", M::Put, PutAsync};
inline constexpr Endpoint kMinigameRefresh{"/app/minigame/refresh/", M::Put, Put};
// The profile: whether the gift of a complete profile was claimed ("true" or "false").
inline constexpr Endpoint kProfileGift{"/app/client/profileGift", M::Get, GetDataAsync};
// The tap game: a room's entry total and entries leaderboard, followed by the room id; the
// daily-reward calendar and its claim.
inline constexpr Endpoint kRoomEntries{"/app/room/entries/", M::Get, GetDataAsync};
inline constexpr Endpoint kEntriesLeaderboard{"/app/room/entries-leaderboard/", M::Get,
                                              GetDataAsync};
inline constexpr Endpoint kDailyRewards{"/app/daily-rewards", M::Get, GetDataAsync};
inline constexpr Endpoint kDailyRewardClaim{"/app/daily-rewards/claim", M::Put, PutAsync};

// Every row, for checks that go over the whole table.
inline constexpr std::array kAll = {
    &kLogin,
    &kSignUp,
    &kSendVerifyCode,
    &kVerifyCode,
    &kOauth2Login,
    &kLogout,
    &kTokenValidator,
    &kLoading,
    &kVersion,
    &kAds,
    &kUpdateScore,
    &kCheckEmail,
    &kCheckNickname,
    &kCheckReferralCode,
    &kClaimProfileGift,
    &kClient,
    &kClientTickets,
    &kClientCoins,
    &kConvert,
    &kClosedRooms,
    &kRoomParticipant,
    &kPrivateRoom,
    &kWinners,
    &kHistory,
    &kReferralReward,
    &kReferralList,
    &kSystemDate,
    &kReminder,
    &kClaimReferralReward,
    &kMinigame,
    &kMinigameUpdate,
    &kMinigameRefresh,
    &kProfileGift,
    &kRoomEntries,
    &kEntriesLeaderboard,
    &kDailyRewards,
    &kDailyRewardClaim,
};
}  // namespace endpoints

// A row's method is the method of the operation that carries it.
static_assert([] {
  for (const Endpoint* e : endpoints::kAll)
    if (e->method != FormOf(e->op).method) return false;
  return true;
}());

// The path alone (the product's path fields hold it).
inline std::string PathOf(const Endpoint& e) {
  return std::string(e.path);
}

// The complete address: base address + path + tail + SUFFIX, built when the request is made.
std::string Address(const Endpoint& e, std::string_view suffix = {});

}  // namespace kivo
