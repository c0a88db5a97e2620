// The start-up check of the stored sign-in: the backend's four verdicts, the way out of a
// check that gets no usable answer, and one re-login pop-up per screen.
#include "core/token_validator.h"

#include <gtest/gtest.h>

#include "accounts/logout_manager.h"
#include "core/store_keys.h"
#include "engine/store/local_store.h"
#include "tests/accounts/signin_fixture.h"

namespace kivo::test {
namespace {

constexpr const char* kPath = "/api/auth/refresh-token/CLIENT";

// Starts a test on "Splash" with a token, client id and e-mail stored and a validator ready but
// not yet started. Tests run the full request through StartValidation or pass an answer straight
// to HandleDataCallback.
class TokenValidatorTest : public SigninTest {
 protected:
  TokenValidatorTest() {
    h.LoadScene("Splash");
    h.store().SetString(keys::kToken, "kv1_old");
    h.store().SetString(keys::kClientId, "c42");
    h.store().SetString(keys::kEmail, "amira@kivo.tn");
    Object* o = h.world().CreateObject("TokenValidator");
    validator = o->AddComponent<TokenValidator>();
    validator->reloginPanel.name = "TestRelogin";
    validator->validationFailedPanel.name = "TestValidationFailed";
  }
  ~TokenValidatorTest() override {
    // Tests go on using the validator after a scene load, so it does not leave with its screen. It
    // is destroyed here and a frame is run while the base's world still exists.
    if (validator) h.world().Destroy(&validator->object());
    h.Step();
  }
  std::string Scene() { return h.world().activeSceneName(); }
  size_t Count(const char* name) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise. Root objects alone are looked at, so an
    // object of this name under a parent is not counted.
    for (Object* root : h.world().AllRoots()) n += root->name() == name;
    return n;
  }
  TokenValidator* validator;
};

TEST_F(TokenValidatorTest, ValidTokenOpensMain) {
  server.On("POST", kPath, {.body = "Token is valid.", .contentType = "text/plain"});
  validator->StartValidation();
  ASSERT_TRUE(h.WaitFor([&] { return Scene() == "Main"; }));
  // The whole body is compared, so a renamed, added or reordered field fails here.
  EXPECT_EQ(server.Requests()[0].body, R"({"email":"amira@kivo.tn","token":"kv1_old"})");
  EXPECT_FALSE(server.Requests()[0].Header("Authorization").has_value());
  // The token is a credential and must stay out of the log even when the check succeeds.
  EXPECT_FALSE(h.log().Contains("kv1_old"));
}

// The verdict is matched exactly, without trimming. One extra space turns "Token is valid." into
// an unknown text, which is stored as the new token, space included.
TEST_F(TokenValidatorTest, TrailingWhiteSpaceIsAFreshTokenNotTheVerdict) {
  server.On("POST", kPath, {.body = "Token is valid. ", .contentType = "text/plain"});
  validator->StartValidation();
  // The scene name is "Splash" before and after the reload, so the stored token is the sign that
  // the answer was handled.
  ASSERT_TRUE(h.WaitFor([&] { return h.store().GetString(keys::kToken) != "kv1_old"; }));
  EXPECT_EQ(h.store().GetString(keys::kToken), "Token is valid. ");
  Settle();
  EXPECT_EQ(Scene(), "Splash");  // reloaded, not moved on
}

TEST_F(TokenValidatorTest, FreshTokenIsStoredAndTheScreenReloads) {
  server.On("POST", kPath, {.body = "kv1_new", .contentType = "text/plain"});
  int loads = 0;
  // Added after the fixture loaded "Splash", so the count starts at the reload that the fresh
  // token causes.
  h.world().AddSceneLoadedListener([&](const std::string& name) { loads += name == "Splash"; });
  validator->StartValidation();
  ASSERT_TRUE(h.WaitFor([&] { return loads == 1; }));
  EXPECT_EQ(h.store().GetString(keys::kToken), "kv1_new");
  // Reading again from a reopened store shows that the token was written out and not just kept in
  // memory.
  h.ReopenStore();
  EXPECT_EQ(h.store().GetString(keys::kToken), "kv1_new");
}

TEST_F(TokenValidatorTest, OtherDeviceShowsOnePopUpPerScreen) {
  server.On("POST", kPath,
            {.body = "Account is used in other device.", .contentType = "text/plain"});
  validator->StartValidation();
  ASSERT_TRUE(h.WaitFor([&] { return Count("ReloginPopUp") == 1; }));
  // The same verdict arrives while the first pop-up is still up, and must not add a second.
  validator->HandleDataCallback("Account is used in other device.", true);
  h.Step();
  EXPECT_EQ(Count("ReloginPopUp"), 1u);
  h.world().LoadScene("Splash");
  h.Step();
  validator->HandleDataCallback("Account is used in other device.", true);
  h.Step();
  EXPECT_EQ(Count("ReloginPopUp"), 1u);  // the first went with its screen; one new one
  EXPECT_TRUE(validator->hasReloginPanelSpawned);
}

TEST_F(TokenValidatorTest, MalformedSignsOutWhereTheScreenCan) {
  validator->HandleDataCallback("Token is malformed.", true);
  h.Step();
  EXPECT_EQ(h.store().GetString(keys::kToken), "kv1_old");  // no sign-out here: nothing changes

  server.On("POST", "/api/auth/logout", {.body = "", .contentType = "text/plain"});
  h.world().CreateObject("Logout")->AddComponent<LogoutManager>();
  validator->HandleDataCallback("Token is malformed.", true);
  // Checked before another frame runs: the client id goes at once, while the move to "Auth" may
  // take several frames.
  EXPECT_FALSE(h.store().HasKey(keys::kClientId));
  ASSERT_TRUE(h.WaitFor([&] { return Scene() == "Auth"; }));
}

TEST_F(TokenValidatorTest, NoUsableAnswerRetriesThenOpensTheSignInScreen) {
  // The 503 repeats for each request, so the validator uses up its attempts: the first one and two
  // retries, three in all.
  server.On("POST", kPath, {.status = 503, .body = "", .contentType = "text/plain"});
  validator->StartValidation();
  // The count shows that the server has the request; Settle then lets the answer reach the
  // validator.
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestCount() == 1; }));
  Settle();
  EXPECT_EQ(Scene(), "Splash");
  // Each retry waits a few seconds of real time (virtual here).
  for (int i = 0; i < 2; ++i) {
    // Just past the delay, so exactly one retry falls due per round: the count is 2 after the
    // first and 3 after the second.
    h.Advance(TokenValidator::kRetrySeconds + 0.1);
    ASSERT_TRUE(h.WaitFor([&] { return server.RequestCount() == static_cast<size_t>(i + 2); }));
    Settle();
  }
  ASSERT_TRUE(h.WaitFor([&] { return Scene() == "Auth"; }));
  h.Step();
  EXPECT_EQ(Count("ValidationFailedNotice"), 1u);
  EXPECT_EQ(h.store().GetString(keys::kToken), "kv1_old");  // kept for the next start
  // Two more delays pass without a fourth request, so the retries have really ended.
  h.Advance(TokenValidator::kRetrySeconds * 2);
  EXPECT_EQ(server.RequestCount(), 3u);

  // The body of a failed request is not a fresh token either.
  validator->HandleDataCallback(R"({"message":"Unauthorized"})", false);
  EXPECT_EQ(h.store().GetString(keys::kToken), "kv1_old");
}

TEST_F(TokenValidatorTest, TokenWithoutClientIdGoesToSignIn) {
  // The token is still stored; an empty client id alone is enough to skip the request and open
  // "Auth" within one frame.
  h.store().SetString(keys::kClientId, "");
  validator->StartValidation();
  h.Step();
  EXPECT_EQ(Scene(), "Auth");
  EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
}  // namespace kivo::test
