// Flows across routes: participation and score reports, the wallet, rewards, the payment
// gateway and identity provider stand-ins, and fault rules.
#include <sodium.h>

#include "server/pictures.h"
#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

using nlohmann::json;

// The text is joined by hand without escaping, so a description must hold no quotes or
// backslashes.
std::string Journal(long long fee, const char* op, const std::string& description) {
  return "{\"fee\":" + std::to_string(fee) + ", \"paymentType\":\"KIVOCOIN\", \"operation\":\"" +
         op + "\", \"description\":\"" + description + "\"}";
}

// The server takes the fee when the player enters a room, and the client then reports the same fee
// as a spending. The test follows both through coins and tickets and checks that the player pays
// once.
TEST_F(ServerTest, ParticipationIsChargedOnceAndItsJournalEchoIsAbsorbed) {
  // A new account starts with the welcome balance: enough for one room of 100 coins
  // (r-010), not for a second one of 150 (r-011).
  std::string token = NewPlayer("p1@kivo.test", "player_one");
  ASSERT_EQ(Get("/app/client", token).Json()["balancePoint"], 200);
  EXPECT_EQ(Put("/app/room/participate/r-010", R"({"paymentType":"KIVOCOIN"})", token).status, 200);
  // 200 - 100 = 100, which is why the room of 150 is refused next.
  EXPECT_EQ(Get("/app/client", token).Json()["balancePoint"], 100);
  EXPECT_EQ(Put("/app/room/participate/r-011", R"({"paymentType":"KIVOCOIN"})", token).status,
            400);  // not enough coins

  token = SignIn(kDemo);
  json room = Get("/app/room/new/EN?page=0&size=50", token).Json()[10];
  long long fee = room["registerFeeCoin"];
  std::string id = room["id"];
  EXPECT_FALSE(room["isPlayed"].get<bool>());
  // This journal request carries no key, unlike the keyed route tests, so the server has to
  // recognise the echo from the entry itself.
  Answer first = Put("/app/room/participate/" + id, R"({"paymentType":"KIVOCOIN"})", token);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.Json()["charged"], fee);
  EXPECT_EQ(first.Json()["balancePoint"], 1000 - fee);
  // The client spends the fee through its journal as well: no second charge.
  json after =
      Put("/app/client/currency", Journal(fee, "sub", "Brainko participation"), token).Json();
  EXPECT_EQ(after["balancePoint"], 1000 - fee);
  Answer again = Put("/app/room/participate/" + id, R"({"paymentType":"KIVOCOIN"})", token);
  // Entering again is free, and the journal entry that follows it is absorbed too, so the balance
  // stays at 1000 - fee.
  EXPECT_EQ(again.Json()["charged"], 0);
  Put("/app/client/currency", Journal(fee, "sub", "Brainko participation"), token);
  EXPECT_EQ(Get("/app/client", token).Json()["balancePoint"], 1000 - fee);
  EXPECT_TRUE(Get("/app/room/new/EN?page=0&size=50", token).Json()[10]["isPlayed"].get<bool>());

  // Tickets: charged at participation, the ticket request that follows is absorbed.
  std::string other = Get("/app/room/new/EN?page=0&size=50", token).Json()[11]["id"];
  json t = Put("/app/room/participate/" + other, R"({"paymentType":"TICKET"})", token).Json();
  long long tickets = t["balanceTicket"];
  // The demo player starts with 20 tickets, so fewer than 20 shows that the participation itself
  // took the price.
  EXPECT_LT(tickets, 20);
  // The fee sent back is the amount the server said it charged, and the balance must not move a
  // second time.
  json echo = Put(std::string("/app/client") + kDemoId,
                  R"({"fee":)" + std::to_string(t["charged"].get<long long>()) +
                      R"(, "paymentType":"TICKET", "operation":"sub"})",
                  token)
                  .Json();
  EXPECT_EQ(echo["balanceTicket"], tickets);
}

// The three kinds of room treat a report differently: quiz points are added, a platformer keeps
// the best score, and tap entries are added.
TEST_F(ServerTest, ScoreReportsProgressAndLeaderboards) {
  std::string token = SignIn(kDemo);
  // r-001 is a quiz room, r-002 a platformer room, r-003 a tap room; the demo plays all three.
  json before = Get("/app/room/participant/r-001", token).Json();
  // The seeded level is read first and the report claims the one after it, so the test does not
  // depend on a fixed starting level.
  int next = before["currentLevel"].get<int>() + 1;
  std::string report =
      R"({"details": {"score": 120, "currentLevel": )" + std::to_string(next) + "}}";
  Answer quiz = Put("/app/room/update-score/r-001", report, token);
  ASSERT_EQ(quiz.status, 200) << quiz.body;
  EXPECT_EQ(quiz.Json()["score"], before["score"].get<int>() + 120);
  EXPECT_EQ(quiz.Json()["currentLevel"], next);
  // A bonusLevel of 0 in the report marks the partner level as done.
  json partner = Put("/app/room/update-score/r-001",
                     R"({"details": {"score": 30, "currentLevel": )" + std::to_string(next) +
                         R"(, "bonusLevel": 0}})",
                     token)
                     .Json();
  EXPECT_EQ(partner["bonusLevel"], 0);
  // The partner level counts once, and only while it is still open.
  int partnerPoints = before["bonusLevel"] == 1 ? 30 : 0;
  EXPECT_EQ(Get("/app/room/progress/r-001", token).Json()["score"],
            before["score"].get<int>() + 120 + partnerPoints);

  Put("/app/room/update-score/r-002", R"({"details": {"highScore": 9000}})", token);
  // A lower score is accepted without an error, but the answer still shows 9000.
  EXPECT_EQ(Put("/app/room/update-score/r-002", R"({"details": {"highScore": 10}})", token)
                .Json()["highScore"],
            9000);
  json board = Get("/app/room/leaderboard/r-002?page=0&size=5", token).Json();
  ASSERT_EQ(board["leaderboard"].size(), 5u);
  // 9000 puts the demo player first, so the rank, the first row and its score must all agree;
  // ranks count from 1.
  EXPECT_EQ(board["currentPlayerRank"]["rank"], 1);
  EXPECT_EQ(board["leaderboard"][0]["nickName"], "KivoDemo");
  EXPECT_EQ(board["leaderboard"][0]["score"], 9000);
  EXPECT_EQ(board["leaderboard"][1]["userRank"], 2);
  // A player without a place on this board gets null as rank, not a rank of zero.
  EXPECT_TRUE(Get("/app/room/leaderboard/r-002?page=0&size=5", SignIn("nour@players.kivo.test"))
                  .Json()["currentPlayerRank"]
                  .is_null());

  json entries = Get("/app/room/entries/r-003", token).Json();
  // The total before the report is kept so that the check rests on the difference of 57, not on
  // seeded numbers.
  long long total = entries["entrys"];
  EXPECT_EQ(
      Put("/room/update-score/r-003", R"({"details": { "entrys":57} })", token).Json()["entrys"],
      total + 57);
  json tapBoard = Get("/app/room/entries-leaderboard/r-003", token).Json();
  ASSERT_TRUE(tapBoard.is_array());
  // The board is sorted from the highest score down; equal neighbours are allowed.
  EXPECT_GE(tapBoard[0]["score"].get<long long>(), tapBoard[1]["score"].get<long long>());

  // No participation: refused; not a participant's entries: empty answer.
  EXPECT_EQ(
      Put("/app/room/update-score/r-005", R"({"details": {"score": 1, "currentLevel": 2}})", token)
          .status,
      403);
  // The answer has an empty body, not JSON, so it is compared as text and must not be parsed.
  EXPECT_EQ(Get("/app/room/entries/r-006", token).body, "");
}

// The balances run on from step to step, so each expected number depends on the requests before
// it. The client may spend or convert what it holds, but cannot credit itself.
TEST_F(ServerTest, WalletTicketsConversionsAndHistory) {
  std::string token = SignIn(kDemo);
  // On this route the id follows /app/client directly, with no slash between them, unlike the
  // convert route below.
  std::string tickets = std::string("/app/client") + kDemoId;
  EXPECT_EQ(Put(tickets, R"({"fee":50, "paymentType":"TICKET", "operation":"sub"})", token).status,
            400);  // 20 held
  json spent =
      Put(tickets, R"({"fee":5, "paymentType":"TICKET", "operation":"sub"})", token).Json();
  // 20 - 5 = 15; the refused request for 50 took nothing.
  EXPECT_EQ(spent["balanceTicket"], 15);
  json minted =
      Put(tickets, R"({"fee":5, "paymentType":"TICKET", "operation":"add"})", token).Json();
  // A client asking for tickets it was not awarded gets a normal answer, but the balance stays at
  // 15 and applied is false.
  EXPECT_EQ(minted["balanceTicket"], 15);
  EXPECT_FALSE(minted["applied"].get<bool>());

  json converted = Put(std::string("/app/client/convert/") + kDemoId,
                       R"({"ticketNumber":10,"kivoCoinNumber":100})", token)
                       .Json();
  // Ten tickets become 100 coins: 15 - 10 = 5 and 1000 + 100 = 1100.
  EXPECT_EQ(converted["balanceTicket"], 5);
  EXPECT_EQ(converted["balancePoint"], 1100);
  json bonus = Put("/app/client/currency", Journal(30, "sub", "Freeze:Bonus"), token).Json();
  EXPECT_EQ(bonus["balancePoint"], 1070);
  json gift = Put("/app/client/currency", Journal(500, "add", "Free money"), token).Json();
  // The credit is not refused with an error; the answer just shows the unchanged balance, 1100 -
  // 30 = 1070.
  EXPECT_EQ(gift["balancePoint"], 1070);

  json history = Get("/app/historic?page=0&size=10", token).Json();
  ASSERT_GE(history.size(), 2u);
  // The newest entry comes first. The uncredited gift was sent last but does not appear here, so
  // history[0] is the bonus and history[1] the conversion.
  EXPECT_EQ(history[0]["description"], "Freeze:Bonus");
  EXPECT_EQ(history[0]["transactionType"], "SUB_COINS");
  EXPECT_EQ(history[0]["kivoCoinAmount"], 30);
  EXPECT_EQ(history[1]["transactionType"], "ADD_COINS");
  // Pages count from 0, and the few entries all fit on the first one.
  EXPECT_EQ(Get("/app/historic?page=1&size=10", token).Json().size(), 0u);
}

// The steps depend on each other: the gift needs a complete profile, and the reminder checks need
// the referral list as it stands after the new sign-up.
TEST_F(ServerTest, ProfileGiftAvatarsAndReferral) {
  std::string token = SignIn(kDemo);
  EXPECT_EQ(Get("/app/client/claimProfileGift", token).status, 400);  // profile incomplete
  EXPECT_EQ(Get("/app/client/profileGift", token).body, "false");
  // Filling in these fields completes the profile, which turns the earlier 400 for the gift into a
  // success.
  json edit = {{"nickName", "KivoDemo"}, {"fullName", "Kivo Demo"}, {"phoneNumber", "21234567"},
               {"location", "Tunis"},    {"gender", "female"},      {"dateOfBirth", "1999-02-10"}};
  ASSERT_EQ(Put(std::string("/app/client/profile/") + kDemoId, edit.dump(), token).status, 200);
  // Nicknames are counted in characters: 40 Arabic letters (80 bytes) pass, 41 do not.
  std::string arabic;
  // This letter takes two bytes in UTF-8, so 41 of them make 82 bytes.
  for (int i = 0; i < 41; ++i) arabic += "\u0646";
  edit["nickName"] = arabic;
  EXPECT_EQ(Put(std::string("/app/client/profile/") + kDemoId, edit.dump(), token).status, 400);
  // Cutting two bytes removes exactly one letter and leaves 40; cutting one byte would break the
  // text in the middle of a character.
  edit["nickName"] = arabic.substr(2);
  EXPECT_EQ(Put(std::string("/app/client/profile/") + kDemoId, edit.dump(), token).status, 200);
  // The usual name is put back before the next check, which expects 409 for a name that another
  // player holds.
  edit["nickName"] = "KivoDemo";
  ASSERT_EQ(Put(std::string("/app/client/profile/") + kDemoId, edit.dump(), token).status, 200);
  edit["nickName"] = "Yasmine";
  EXPECT_EQ(Put(std::string("/app/client/profile/") + kDemoId, edit.dump(), token).status, 409);
  EXPECT_EQ(Get("/app/client/claimProfileGift", token).body, "Profile gift claimed");
  // The gift is paid once: the second claim is a conflict, and profileGift now answers true.
  EXPECT_EQ(Get("/app/client/claimProfileGift", token).status, 409);
  EXPECT_EQ(Get("/app/client/profileGift", token).body, "true");
  // The client's own journal entry for the gift does not credit it twice.
  EXPECT_EQ(Put("/app/client/currency", Journal(200, "add", "Profile gift claimed"), token)
                .Json()["balancePoint"],
            1200);

  json avatars = Get("/app/avatar", token).Json();
  ASSERT_GE(avatars.size(), 8u);
  // The photo is chosen by its link from the avatar list, and the answer must return the same
  // link.
  json chosen = Put(std::string("/app/client/photo/") + kDemoId,
                    json{{"photo", avatars[3]["avatarLink"]}}.dump(), token)
                    .Json();
  EXPECT_EQ(chosen["photo"], avatars[3]["avatarLink"]);

  json tiers = Get("/app/referralReward", token).Json();
  ASSERT_EQ(tiers.size(), 4u);
  EXPECT_EQ(tiers[0]["status"], "CLAIMABLE");
  // The number is sent as text, so it is compared with a string.
  EXPECT_EQ(tiers[0]["referralRequirementNumber"], "1");
  EXPECT_EQ(tiers[2]["status"], "LOCKED");
  // The body is the bare id of the tier, not JSON. A second claim of the same tier gives 409.
  EXPECT_EQ(Put("/app/client/claimReferralReward", tiers[0]["id"].get<std::string>(), token).status,
            200);
  EXPECT_EQ(Put("/app/client/claimReferralReward", tiers[0]["id"].get<std::string>(), token).status,
            409);
  EXPECT_EQ(Get("/app/referralReward", token).Json()[0]["status"], "CLAIMED");

  json referred = Get("/app/client/referralList", token).Json();
  ASSERT_EQ(referred.size(), 5u);
  std::string idle;
  // Picks a referred player in state 1, one who may still be reminded; the check after the loop
  // stops the test if the seed has none.
  for (const auto& r : referred)
    if (r["state"] == 1) idle = r["idUser"];
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(Post("/app/client/reminder", idle, token).body, "Reminder sent");
  // The same player cannot be reminded twice in a row.
  EXPECT_EQ(Post("/app/client/reminder", idle, token).status, 409);

  // Signing up with the demo player's referral code adds one row to the list, from 5 to 6.
  std::string newbie = NewPlayer("friend@kivo.test", "friend1", "KVDEMO01");
  referred = Get("/app/client/referralList", token).Json();
  EXPECT_EQ(referred.size(), 6u);
  // A player who has played, or who signed up more than a week ago, is not reminded.
  std::string played, fresh;
  for (const auto& r : referred) {
    if (r["state"] == 2) played = r["idUser"];
    if (r["nickName"] == "friend1") fresh = r["idUser"];
  }
  ASSERT_FALSE(played.empty());
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(Post("/app/client/reminder", played, token).status, 409);
  // 691200 seconds are 8 days, one more than the week in which a new player can be reminded.
  Post("/dev/clock", R"({"offsetSeconds":691200})");
  EXPECT_EQ(Post("/app/client/reminder", fresh, SignIn(kDemo)).status, 409);
  // With the clock set back, the new player is within the week again. The demo player signs in
  // anew, since the token in hand dates from before the clock moved.
  Post("/dev/clock", R"({"offsetSeconds":0})");
  token = SignIn(kDemo);
  // The refusal above did not use up the reminder, so it can be sent now.
  EXPECT_EQ(Post("/app/client/reminder", fresh, token).body, "Reminder sent");
}

// The server credits a prize when the game is reported and takes the price when attempts are
// refilled. The client's own requests for the same amounts are echoes and must change nothing.
TEST_F(ServerTest, WheelAndScratchAttemptsReportsAndRefills) {
  std::string token = SignIn(kDemo);
  json games = Get("/app/minigame", token).Json();
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0]["miniGameName"], "Kivo Wheel");
  EXPECT_EQ(games[1]["miniGameName"], "Scratch and win");
  EXPECT_EQ(games[0]["numberOfAttempts"], 3);
  // Two coin pieces and a ticket piece of the wheel's table.
  Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":10})", token);
  // Each report uses up one of the three attempts and pays its prize: 10 + 10 = 20 coins here,
  // then 2 tickets.
  Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":10})", token);
  json won = Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":2})", token).Json();
  EXPECT_EQ(won["numberOfAttempts"], 0);
  EXPECT_EQ(won["balancePoint"], 1020);
  // With no attempts left the report is refused, so it cannot add another 10 coins.
  EXPECT_EQ(Put("/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":10})", token).status,
            409);
  // The ticket piece was credited at the report; the client's ticket request is its echo.
  json t = Put(std::string("/app/client") + kDemoId,
               R"({"fee":2, "paymentType":"TICKET", "operation":"add"})", token)
               .Json();
  // 20 + 2 = 22 tickets, counted once although both the report and this request name them.
  EXPECT_EQ(t["balanceTicket"], 22);
  EXPECT_EQ(t["balancePoint"], 1020);
  // The body is the plain name of the game. The refill brings back three attempts for 50 coins:
  // 1020 - 50 = 970.
  json refill = Put(std::string("/app/minigame/refresh/") + kDemoId, "Kivo Wheel", token).Json();
  EXPECT_EQ(refill["numberOfAttempts"], 3);
  EXPECT_EQ(refill["balancePoint"], 970);
  json scratch =
      Put(std::string("/app/minigame/refresh/") + kDemoId, "Scratch and win", token).Json();
  // This game's refill costs 30: 970 - 30 = 940, and the journal entry for it below is absorbed.
  EXPECT_EQ(scratch["balancePoint"], 940);
  EXPECT_EQ(Put("/app/client/currency", Journal(30, "sub", "Scratch Reset"), token)
                .Json()["balancePoint"],
            940);
}

TEST_F(ServerTest, PrivateRoomByCodeAndParticipationLists) {
  std::string token = SignIn(kDemo);
  EXPECT_EQ(Put("/app/room/private_participant/NOPE", "", token).status, 404);
  // The code contains a slash, sent as %2F so that it stays one part of the path; the server must
  // decode it before looking up the room.
  json room = Put("/app/room/private_participant/SUMMER%2FFEST", "", token).Json();
  EXPECT_EQ(room["id"], "v-002");
  EXPECT_FALSE(room["product"]["productName"].get<std::string>().empty());
  EXPECT_EQ(Get("/app/room/current/EN", token).Json().size(), 4u);
}

// Plays the whole payment: open it with the API key, load the page, then confirm or cancel. The
// coins reach the player through the notification address, not through the client.
TEST_F(ServerTest, PaymentGatewayStandIn) {
  json settings = Get("/dev/settings").Json();
  std::string key = settings["gatewayApiKey"], wallet = settings["gatewayWalletId"];
  // The key has 24 characters, one between, and 28 more: 53 in all.
  ASSERT_EQ(key.size(), 24u + 1 + 28);
  std::string body =
      "{\"receiverWalletId\": \"" + wallet +
      "\",\"token\": \"TND\",\"amount\": 5000,\"type\": \"immediate\","
      "\"acceptedPaymentMethods\": [\"wallet\", \"bank_card\", \"e-DINAR\"],\"lifespan\": 10,"
      "\"webhook\": \"" +
      settings["gatewayWebhookUrl"].get<std::string>() + "?clientId=" + kDemoId +
      "\",\"silentWebhook\": true}";
  const char* init = "/gateway/api/v2/payments/init-payment";
  EXPECT_EQ(Call("POST", init, body, "", "application/json", {{"x-api-key", "wrong"}}).status, 401);
  Answer ok = Call("POST", init, body, "", "application/json", {{"x-api-key", key}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  std::string payUrl = ok.Json()["payUrl"];
  EXPECT_FALSE(ok.Json()["paymentRef"].get<std::string>().empty());
  // payUrl is a full address, so the server's base is cut off to leave the path that Get and Post
  // expect.
  std::string page = Get(payUrl.substr(base.size())).body;
  EXPECT_NE(page.find(">Pay<"), std::string::npos);
  EXPECT_NE(page.find(">Cancel<"), std::string::npos);
  Answer paid = Post(payUrl.substr(base.size()) + "/confirm", "");
  // 303 sends the browser on to the result page; the test reads the target address instead of
  // following it.
  EXPECT_EQ(paid.status, 303);
  EXPECT_NE(paid.location.find("success"), std::string::npos);

  // The payment credited its pack to the client named in the notification address; the
  // client's journal entry for it is absorbed, and a second one credits nothing.
  std::string token = SignIn(kDemo);
  // The total is 1000 + 500 = 1500 both times, so the coins came from the payment and not from
  // these entries.
  EXPECT_EQ(Put("/app/client/currency", Journal(500, "add", "Kivocoins Purchase"), token)
                .Json()["balancePoint"],
            1500);
  EXPECT_EQ(Put("/app/client/currency", Journal(500, "add", "Kivocoins Purchase"), token)
                .Json()["balancePoint"],
            1500);

  // Each request opens a new payment, so the same body can be used again to try the other ending.
  std::string cancelUrl =
      Call("POST", init, body, "", "application/json", {{"x-api-key", key}}).Json()["payUrl"];
  Answer cancelled = Post(cancelUrl.substr(base.size()) + "/cancel", "");
  EXPECT_NE(cancelled.location.find("failure"), std::string::npos);
}

// 9 + 40 = 49 characters, inside the 43 to 128 that PKCE allows for a verifier.
std::string Verifier() {
  return "verifier-" + std::string(40, 'v');
}

// Computes the S256 challenge: the SHA-256 of the verifier in URL-safe base64 without padding. The
// 32 bytes become 43 characters and a closing zero, which fit in the 64.
std::string ChallengeOf(const std::string& verifier) {
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size());
  char b64[64];
  sodium_bin2base64(b64, sizeof b64, d, sizeof d, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return b64;
}

// Walks the authorization code flow with PKCE: authorize, approve, exchange the code for an ID
// token, then sign in with it. The client id, redirect and challenge must stay the same from step
// to step.
TEST_F(ServerTest, GoogleSignInThroughTheIdentityProviderStandIn) {
  json settings = Get("/dev/settings").Json();
  std::string clientId = settings["googleClientId"];
  std::string redirect = "http://127.0.0.1:53123/callback";
  std::string authorize =
      "/idp/authorize?response_type=code&client_id=" + clientId + "&redirect_uri=" + redirect +
      "&code_challenge=" + ChallengeOf(Verifier()) + "&code_challenge_method=S256&state=s1";
  EXPECT_EQ(Get(authorize).status, 200);
  // A redirect to an outside address is refused before any code is issued.
  EXPECT_EQ(Get("/idp/authorize?response_type=code&client_id=" + clientId +
                "&redirect_uri=https://evil.example/cb" +
                "&code_challenge=" + ChallengeOf(Verifier()) + "&code_challenge_method=S256")
                .status,
            400);
  json approve = {{"client_id", clientId},
                  {"redirect_uri", redirect},
                  {"code_challenge", ChallengeOf(Verifier())},
                  {"code_challenge_method", "S256"},
                  {"state", "s1"},
                  {"email", "gina@gmail.test"},
                  {"name", "Gina Lee"}};
  std::string location = Post("/idp/approve", approve.dump()).Json()["redirect"];
  ASSERT_EQ(location.rfind(redirect + "?code=", 0), 0u) << location;
  // The code starts five characters after the position of "code=" and is 32 long, which leaves out
  // the state that follows it.
  std::string code = location.substr(location.find("code=") + 5, 32);
  std::string form = "grant_type=authorization_code&code=" + code + "&redirect_uri=" + redirect +
                     "&client_id=" + clientId + "&code_verifier=";
  // The false verifier has 55 characters, an allowed length, so what fails is its hash against the
  // challenge.
  EXPECT_EQ(Call("POST", "/idp/token", form + "wrong" + std::string(50, 'x'), "",
                 "application/x-www-form-urlencoded")
                .status,
            400);
  // A code serves once: approve again for the real exchange.
  location = Post("/idp/approve", approve.dump()).Json()["redirect"];
  code = location.substr(location.find("code=") + 5, 32);
  form = "grant_type=authorization_code&code=" + code + "&redirect_uri=" + redirect +
         "&client_id=" + clientId + "&code_verifier=";
  Answer tokens =
      Call("POST", "/idp/token", form + Verifier(), "", "application/x-www-form-urlencoded");
  ASSERT_EQ(tokens.status, 200) << tokens.body;
  std::string idToken = tokens.Json()["id_token"];

  json signIn = {{"email", "gina@gmail.test"}, {"username", "Gina Lee"}, {"idToken", idToken}};
  Answer in = Post("/api/auth/authenticate/Oauth2", signIn.dump());
  ASSERT_EQ(in.status, 200) << in.body;
  EXPECT_EQ(in.Json()["client"]["email"], "gina@gmail.test");
  // The space is dropped from the name to make the nickname.
  EXPECT_EQ(in.Json()["client"]["nickname"], "GinaLee");
  EXPECT_EQ(Post("/api/auth/authenticate/Oauth2", signIn.dump()).status,
            401);  // an ID token signs in once
  // Changes the last four characters, which belong to the signature, and picks BBBB if they
  // already are AAAA so that the token really differs.
  std::string forged = idToken.substr(0, idToken.size() - 4) +
                       (idToken.substr(idToken.size() - 4) == "AAAA" ? "BBBB" : "AAAA");
  signIn["idToken"] = forged;
  EXPECT_NE(Post("/api/auth/authenticate/Oauth2", signIn.dump()).body.find("failed"),
            std::string::npos);
  signIn["idToken"] = idToken;
  signIn["email"] = "someone.else@gmail.test";
  EXPECT_EQ(Post("/api/auth/authenticate/Oauth2", signIn.dump()).status, 401);
}

// Rules match the path by regular expression and can answer with a status, drop the connection or
// delay the answer; the first three each match a different route, so they do not disturb one
// another.
TEST_F(ServerTest, FaultRules) {
  std::string rules = R"({"rules":[{"path":"^/app/version","status":503,"times":2},
                                   {"path":"^/app/game/","drop":true,"times":1},
                                   {"path":"^/app/room/system_date","delayMs":300,"times":1}]})";
  ASSERT_EQ(Post("/dev/faults", rules).status, 200);
  EXPECT_EQ(Get("/app/version/android").status, 503);
  EXPECT_EQ(Get("/app/version/android").status, 503);
  // The rule had two uses, so the third request reaches the real route.
  EXPECT_EQ(Get("/app/version/android").body, "1.0.0.0");
  EXPECT_EQ(Get("/app/game/EN").status, 0);  // dropped
  EXPECT_EQ(Get("/app/game/EN").status, 200);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get("/app/room/system_date").status, 200);
  // The steady clock does not jump when the system time is changed, so the measured delay can be
  // relied on.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // A single rule may be sent without the surrounding list. Its pattern matches /health as well,
  // and that route must still answer 200.
  Post("/dev/faults", R"({"path":"/health|/app/loading","status":500})");
  EXPECT_EQ(Get("/health").status, 200);  // development routes are never faulted
  EXPECT_EQ(Get("/app/loading").status, 500);
  EXPECT_EQ(Call("DELETE", "/dev/faults").status, 200);
  EXPECT_EQ(Get("/app/loading").status, 200);
  // The open bracket makes the pattern invalid, and the rule is refused when it is posted, not
  // when a request comes in.
  EXPECT_EQ(Post("/dev/faults", R"({"path":"(unclosed","status":500})").status, 400);
}

// A reset ends the sessions and brings back the seeded balance of 1000, but the gateway key stays,
// so a client set up with it keeps working.
TEST_F(ServerTest, ResetReseedsAndKeepsTheSettings) {
  std::string key = Get("/dev/settings").Json()["gatewayApiKey"];
  std::string token = SignIn(kDemo);
  Put("/app/client/currency", Journal(100, "sub", "Freeze:Bonus"), token);
  ASSERT_EQ(Post("/dev/reset", "").status, 200);
  EXPECT_EQ(Get("/app/client", token).status, 401);
  EXPECT_EQ(Get("/app/client", SignIn(kDemo)).Json()["balancePoint"], 1000);
  EXPECT_EQ(Get("/dev/settings").Json()["gatewayApiKey"], key);
}

TEST_F(ServerTest, ARoomsPartnerLogoIsTheWideLogo) {
  // A card shows the logo about 100 units high: the name stands beside the mark, not under it.
  std::string token = SignIn(kDemo);
  std::string url = Get("/app/room/new/EN?page=0&size=1", token).Json()[0]["partnerLogo"];
  ASSERT_NE(url.find("/media/"), std::string::npos) << url;
  // Only the part from /media/ on is requested, whatever host the address names.
  Answer png = Get(url.substr(url.find("/media/")), token);
  ASSERT_EQ(png.status, 200);
  // The checks below read bytes 12 to 23, so the body must be long enough before be32 indexes into
  // it.
  ASSERT_GT(png.body.size(), 24u);
  // Reads four bytes with the highest first, as PNG stores numbers: 00 00 01 2C gives 300. Without
  // the cast, bytes from 0x80 up could turn negative and spoil the result.
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(png.body[at + k]);
    return v;
  };
  // A PNG opens with 8 signature bytes and a 4-byte length, so the first chunk's name is at 12,
  // the width at 16 and the height at 20.
  EXPECT_EQ(png.body.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), static_cast<uint32_t>(kPartnerLogoWidth));
  EXPECT_EQ(be32(20), static_cast<uint32_t>(kPartnerLogoHeight));
}

}  // namespace
}  // namespace kivo::server::testing
