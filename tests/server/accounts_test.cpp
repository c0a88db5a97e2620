// Sign-up, verification, sign-in, token validation, recovery and the form checks.
#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

using nlohmann::json;

// The parts are joined without escaping, so neither may contain a quote or a backslash. The token
// may be empty, which one of the checks relies on.
std::string RefreshBody(const std::string& email, const std::string& token) {
  return "{\"email\":\"" + email + "\",\"token\":\"" + token + "\"}";
}

TEST_F(ServerTest, SignUpVerifySignInFlow) {
  // The address is registered with capitals and used in lower case from here on, so the lookups
  // must not depend on case. The sign-in answer gives it back in lower case.
  json signup = {{"email", "New.Player@Example.com"},
                 {"password", "abc12345"},
                 {"nickName", "newbie"},
                 {"phoneNumber", ""},
                 {"fullName", "New Player"},
                 {"dateOfBirth", ""},
                 {"location", ""},
                 {"gender", ""},
                 {"referralCode", ""}};
  ASSERT_EQ(Post("/api/auth/clientRegister", signup.dump()).status, 201);
  // The same form a second time is a conflict, although the first account has not been verified
  // yet.
  EXPECT_EQ(Post("/api/auth/clientRegister", signup.dump()).status, 409);

  // Not verified yet: the e-mail check says so and sign-in fails.
  EXPECT_EQ(Post("/app/client/checkEmail", "new.player@example.com").body, "invalid_account");
  Answer early = Post("/api/auth/authenticate/CLIENT",
                      R"({"email":"new.player@example.com","password":"abc12345"})");
  EXPECT_NE(early.body.find("failed"), std::string::npos);

  Answer sent = Post("/api/verifyMail/sendResetCode", R"({"email":"new.player@example.com"})");
  ASSERT_EQ(sent.status, 200);
  // The answer carries a token for this flow, which the verify calls have to send along with the
  // code.
  std::string flow = sent.Json()["token"];
  std::string code = LastCode("new.player@example.com");
  ASSERT_EQ(code.size(), 4u);
  // Chosen so that it differs from the real code whatever that is: a real "0000" gives "1111",
  // anything else gives "0000".
  std::string wrong = code == "0000" ? "1111" : "0000";
  Answer bad = Post("/api/verifyMail/verify",
                    json{{"email", "new.player@example.com"}, {"resetCode", wrong}}.dump(), flow);
  EXPECT_EQ(bad.status, 400);
  // The right code still works after one wrong try.
  Answer ok = Post("/api/verifyMail/verify",
                   json{{"email", "new.player@example.com"}, {"resetCode", code}}.dump(), flow);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "Reset code verified");

  Answer in = Post("/api/auth/authenticate/CLIENT",
                   R"({"email":"new.player@example.com","password":"abc12345"})");
  ASSERT_EQ(in.status, 200);
  json auth = in.Json();
  EXPECT_EQ(auth["token"].get<std::string>().size(), 68u);
  EXPECT_EQ(auth["client"]["email"], "new.player@example.com");
  EXPECT_EQ(auth["client"]["nickname"], "newbie");
  // The flag is the text "false", not a JSON boolean.
  EXPECT_EQ(auth["client"]["profileGiftClaimed"], "false");
  // The same check that answered "invalid_account" before now gives the nickname.
  EXPECT_EQ(Post("/app/client/checkEmail", "new.player@example.com").body, "newbie");
}

TEST_F(ServerTest, WrongSignInContainsFailed) {
  // A wrong password and an unknown address get the same treatment: status 401 and a text with
  // "failed" in it.
  for (const char* body : {R"({"email":"demo@kivo.test","password":"nope1234"})",
                           R"({"email":"nobody@kivo.test","password":"kivo1234"})"}) {
    Answer a = Post("/api/auth/authenticate/CLIENT", body);
    EXPECT_EQ(a.status, 401);
    EXPECT_NE(a.body.find("failed"), std::string::npos) << a.body;
  }
}

TEST_F(ServerTest, CodeExpiresAfterFiveWrongTriesAndAfterTenMinutes) {
  // Reading with a default turns a missing token into an empty string, so the check below covers
  // an answer without one.
  std::string flow =
      Post("/api/verifyMail/sendResetCode", R"({"email":"x@kivo.test"})").Json().value("token", "");
  EXPECT_TRUE(flow.empty());  // unknown address

  ASSERT_EQ(
      Post(
          "/api/auth/clientRegister",
          R"({"email":"late@kivo.test","password":"abc12345","nickName":"late1","referralCode":""})")
          .status,
      201);
  flow = Post("/api/verifyMail/sendResetCode", R"({"email":"late@kivo.test"})").Json()["token"];
  std::string code = LastCode("late@kivo.test");
  std::string wrong = code == "9999" ? "8888" : "9999";
  // Five wrong tries use the code up, so even the right one is refused after the loop.
  for (int i = 0; i < 5; ++i)
    Post("/api/verifyMail/verify", json{{"email", "late@kivo.test"}, {"resetCode", wrong}}.dump(),
         flow);
  EXPECT_NE(Post("/api/verifyMail/verify",
                 json{{"email", "late@kivo.test"}, {"resetCode", code}}.dump(), flow)
                .body,
            "Reset code verified");

  // The first code is spent, so the expiry check needs a new flow and a new code; otherwise it
  // would fail for the wrong reason.
  flow = Post("/api/verifyMail/sendResetCode", R"({"email":"late@kivo.test"})").Json()["token"];
  code = LastCode("late@kivo.test");
  // 601 seconds is one more than ten minutes. Moving the server's clock saves the test from
  // waiting.
  Post("/dev/clock", R"({"offsetSeconds":601})");
  EXPECT_EQ(Post("/api/verifyMail/verify",
                 json{{"email", "late@kivo.test"}, {"resetCode", code}}.dump(), flow)
                .status,
            400);
}

TEST_F(ServerTest, TokenValidationAnswers) {
  std::string first = SignIn(kDemo);
  EXPECT_EQ(Post("/api/auth/refresh-token/CLIENT", RefreshBody(kDemo, first)).body,
            "Token is valid.");
  // A second sign-in takes over the account. The first token is then recognised but refused, with
  // a text of its own here and a plain 401 on other routes.
  std::string second = SignIn(kDemo);
  EXPECT_EQ(Post("/api/auth/refresh-token/CLIENT", RefreshBody(kDemo, first)).body,
            "Account is used in other device.");
  EXPECT_EQ(Get("/app/client", first).status, 401);
  EXPECT_EQ(Post("/api/auth/refresh-token/CLIENT", RefreshBody(kDemo, "not-a-token")).body,
            "Token is malformed.");
  // An empty token gets the same answer as one that is not a token at all.
  EXPECT_EQ(Post("/api/auth/refresh-token/CLIENT", RefreshBody(kDemo, "")).body,
            "Token is malformed.");

  Post("/dev/expire-token", R"({"email":"demo@kivo.test"})");
  EXPECT_EQ(Get("/app/client", second).status, 401);
  // An expired token is exchanged for a new one, and the body is then the bare token of 68
  // characters. Callers have to tell it apart from the fixed texts, which come in the same place.
  std::string fresh = Post("/api/auth/refresh-token/CLIENT", RefreshBody(kDemo, second)).body;
  EXPECT_EQ(fresh.size(), 68u);
  EXPECT_EQ(Post("/api/auth/refresh-token/CLIENT", RefreshBody(kDemo, fresh)).body,
            "Token is valid.");
  EXPECT_EQ(Get("/app/client", fresh).status, 200);
}

TEST_F(ServerTest, PasswordRecovery) {
  Answer unknown = Post("/api/password/sendResetCode", R"({"email":"nobody@kivo.test"})");
  EXPECT_EQ(unknown.body, R"({"message":"Invalid email address"})");
  // Signed in before the reset, so that the end of this session can be checked afterwards.
  std::string old = SignIn(kDemo);
  Answer sent = Post("/api/password/sendResetCode", R"({"email":"demo@kivo.test"})");
  ASSERT_EQ(sent.status, 200);
  std::string flow = sent.Json()["token"];
  // The new password needs the code first.
  EXPECT_EQ(
      Post("/api/password/reset", R"({"email":"demo@kivo.test","newPassword":"fresh1234"})", flow)
          .status,
      401);
  // Verifying the code is what unlocks the reset for this flow token; the same call was answered
  // with 401 just before.
  Answer verified =
      Post("/api/password/verify",
           json{{"email", "demo@kivo.test"}, {"resetCode", LastCode(kDemo)}}.dump(), flow);
  EXPECT_EQ(verified.body, "Reset code verified");
  // Five characters are too few. The refusal does not use up the flow, as the next reset with the
  // same token goes through.
  EXPECT_EQ(Post("/api/password/reset", R"({"email":"demo@kivo.test","newPassword":"short"})", flow)
                .status,
            400);
  EXPECT_EQ(
      Post("/api/password/reset", R"({"email":"demo@kivo.test","newPassword":"fresh1234"})", flow)
          .body,
      "Password reset successfully");
  // The reset ends the session opened with the old password, and that password stops working too.
  EXPECT_EQ(Get("/app/client", old).status, 401);
  EXPECT_NE(
      Post("/api/auth/authenticate/CLIENT", R"({"email":"demo@kivo.test","password":"kivo1234"})")
          .body.find("failed"),
      std::string::npos);
  SignIn(kDemo, "fresh1234");
}

TEST_F(ServerTest, FormChecks) {
  // These bodies are plain text, not JSON. An unknown address gives an empty text with status 200.
  // "true" means that the nickname is taken or the referral code exists, and nicknames compare
  // without regard to case: "kivodemo" meets "KivoDemo".
  struct Case {
    const char* path;
    const char* body;
    const char* answer;
  } cases[] = {
      {"/app/client/checkEmail", "nobody@kivo.test", ""},
      {"/app/client/checkEmail", "demo@kivo.test", "KivoDemo"},
      {"/app/client/checkNickname", "KivoDemo", "true"},
      {"/app/client/checkNickname", "kivodemo", "true"},
      {"/app/client/checkNickname", "FreeName", "false"},
      {"/app/client/checkReferralCode", "KVDEMO01", "true"},
      {"/app/client/checkReferralCode", "NOPE", "false"},
  };
  for (const Case& c : cases) {
    Answer a = Post(c.path, c.body);
    EXPECT_EQ(a.status, 200) << c.path;
    EXPECT_EQ(a.body, c.answer) << c.path << " " << c.body;
  }
}

}  // namespace
}  // namespace kivo::server::testing
