// Sign-in, sign-up with the verification code, the resend rest and sign-out, against a
// scripted backend.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/auth_manager.h"
#include "accounts/custom_localized_string_event.h"
#include "accounts/input_field_validation.h"
#include "accounts/logout_manager.h"
#include "core/constants.h"
#include "core/endpoints.h"
#include "core/request_guard.h"
#include "core/store_keys.h"
#include "core/ui_manager.h"
#include "engine/store/local_store.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "tests/accounts/signin_fixture.h"

namespace kivo::test {
namespace {

// The date of birth carries a time and the gift mark is a text, not a boolean, so the sign-in test
// also covers how both are stored.
constexpr const char* kSignInAnswer =
    R"({"token":"kv1_abc","client":{"id":"c42","email":"amira@kivo.tn",
  "nickname":"amira_b","fullname":"Amira Ben Salah","phone":"21234567","location":"Tunis",
  "gender":"female","photo":"http://x/media/a1.png","referralCode":"KVAMIRA1",
  "dateOfBirth":"1999-03-07T00:00:00Z","profileGiftClaimed":"false","score":"12"}})";

class AuthTest : public SigninTest {
 protected:
  // Wires an AuthManager to fields that are already filled in. The e-mail is in mixed case, so
  // that the requests can show it is lowered, and the sign-up password holds a quote and a
  // backslash, which JSON has to escape.
  AuthTest() {
    ui = MakeUiManager();
    auth = h.world().CreateObject("AuthManager")->AddComponent<AuthManager>();
    auth->LoginEmailInputArea.Reset(Field("LoginEmail", "Amira@Kivo.TN"));
    auth->LoginPasswordInputArea.Reset(Field("LoginPassword", "abc12345"));
    // Sign-in and sign-up share one e-mail field but keep separate password fields. This lets a
    // test tell which password a request used.
    auth->emailInputArea = auth->LoginEmailInputArea;
    auth->passwordInputArea.Reset(Field("SignUpPassword", "pa\"ss\\word1"));
    auth->nickName.Reset(Field("Nickname", "amira_b"));
    auth->fullName.Reset(Field("FullName", "Amira Ben Salah"));
    auth->referCode.Reset(Field("ReferCode", ""));
    auth->resetCodeInputField.Reset(Field("Code", "4821"));
    auth->signUpButton.Reset(MakeButton("SignUpButton"));
    auth->yourButton.Reset(MakeButton("Resend"));
    auth->cooldownText.Reset(MakeLabel("ResendLabel"));
    auth->myUiManager.Reset(ui);
  }
  std::string Scene() { return h.world().activeSceneName(); }
  LocalStore& store() { return h.store(); }

  UiManager* ui;
  AuthManager* auth;
};

// Compares whole bodies byte for byte, so the order of the members counts as well as their values.
// Optional fields that are not filled in are sent as empty texts, not left out.
TEST_F(AuthTest, BodiesAreEscapedJsonWithTheUsualBytes) {
  auth->LoginPasswordInputArea->SetTextWithoutNotify("abc12345");
  EXPECT_EQ(auth->LoginBody(), R"({"email":"amira@kivo.tn","password":"abc12345"})");
  EXPECT_EQ(auth->SignUpBody(),
            R"({"email":"amira@kivo.tn","password":"pa\"ss\\word1","nickName":"amira_b",)"
            R"("phoneNumber":"","fullName":"Amira Ben Salah","dateOfBirth":"","location":"",)"
            R"("gender":"","referralCode":""})");
  EXPECT_EQ(auth->CodeCheckBody(), R"({"email":"amira@kivo.tn","resetCode":"4821"})");
  // A nickname that tries to add a member stays one text.
  auth->nickName->SetTextWithoutNotify(R"(x","referralCode":"KVDEMO01)");
  // Pasted in without escaping, the nickname would end at x and the rest would become a member of
  // its own, so the parsed nickName would differ.
  auto body = nlohmann::json::parse(auth->SignUpBody());
  EXPECT_EQ(body["nickName"], R"(x","referralCode":"KVDEMO01)");
  EXPECT_EQ(body["referralCode"], "");
}

TEST_F(AuthTest, SignInStoresEveryValueAndOpensMain) {
  server.On("POST", "/api/auth/authenticate/CLIENT", {.body = kSignInAnswer});
  auth->Login();
  ASSERT_TRUE(h.WaitFor([&] { return Scene() == "Main"; }));
  const std::pair<keys::StoreKey, const char*> expected[] = {
      {keys::kToken, "kv1_abc"},
      {keys::kEmail, "amira@kivo.tn"},
      {keys::kClientId, "c42"},
      {keys::kNickname, "amira_b"},
      {keys::kLocation, "Tunis"},
      {keys::kPhoneNumber, "21234567"},
      {keys::kFullName, "Amira Ben Salah"},
      {keys::kGender, "female"},
      {keys::kPhoto, "http://x/media/a1.png"},
      {keys::kReferCode, "KVAMIRA1"},
      {keys::kDateOfBirth, "1999-03-07"},
      {keys::kGiftClaimed, "false"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(store().GetString(key), value) << key.name;
  // The session token goes to the store but must not be written to the log.
  EXPECT_FALSE(h.log().Contains("kv1_abc"));
}

// The timing is bracketed from both sides: the message is still up after 3.9 seconds and gone
// after 4.1.
TEST_F(AuthTest, AnswerWithFailedShowsTheErrorForFourSeconds) {
  server.On(
      "POST", "/api/auth/authenticate/CLIENT",
      {.status = 401, .body = R"({"message":"Authentication failed: wrong e-mail or password"})"});
  auth->Login();
  ASSERT_TRUE(h.WaitFor([&] { return ui->textErrorMessage->activeSelf(); }));
  EXPECT_TRUE(ui->errorIcon->activeSelf());
  EXPECT_TRUE(h.log().Contains("FAILED LOG IN."));
  EXPECT_FALSE(store().HasKey(keys::kToken));
  EXPECT_EQ(auth->LoginEmailInputArea->text(), "Amira@Kivo.TN");  // the fields keep their text
  h.Advance(3.9);
  EXPECT_TRUE(ui->textErrorMessage->activeSelf());
  h.Advance(0.2);
  EXPECT_FALSE(ui->textErrorMessage->activeSelf());
  EXPECT_EQ(Scene(), "Auth");
}

// Runs three sign-ins in order: refused, with the backend stopped, and refused again by a second
// server. The last case proves that the unreachable text does not stick once a backend answers.
TEST_F(AuthTest, UnreachableBackendSaysSoAndARefusalSaysWrongPassword) {
  auto* message = ui->textErrorMessage->AddComponent<CustomLocalizedStringEvent>();
  message->localizedString = {.table = "Auth", .key = "loginError"};
  const ScriptedAnswer refused{.status = 401, .body = R"({"message":"Authentication failed"})"};
  server.On("POST", "/api/auth/authenticate/CLIENT", refused);
  // A stopped server is not started again; this one stands in for it at another address.
  ScriptedServer restarted;
  restarted.On("POST", "/api/auth/authenticate/CLIENT", refused);
  enum class Backend { Running, Stopped, Restarted };
  struct Case {
    Backend backend;
    const char* key;
  } cases[] = {{Backend::Running, "loginError"},
               {Backend::Stopped, "loginUnreachable"},
               {Backend::Restarted, "loginError"}};
  for (const Case& c : cases) {
    if (c.backend == Backend::Stopped) server.Stop();
    if (c.backend == Backend::Restarted) {
      Constants::ip = restarted.BaseUrl();
      // The manager keeps the sign-in address it was given earlier, so changing Constants::ip
      // alone would still send the request to the stopped server.
      auth->urlLogin = Address(endpoints::kLogin);
    }
    // Hides the previous case's message, which would otherwise end the wait below before this
    // sign-in has been answered.
    ui->textErrorMessage->SetActive(false);
    auth->Login();
    ASSERT_TRUE(h.WaitFor([&] { return ui->textErrorMessage->activeSelf(); })) << c.key;
    EXPECT_EQ(message->localizedString.key, c.key);
    EXPECT_EQ(Scene(), "Auth");
    // Lets the sign-in guard come free before the next case calls Login. A visible message alone
    // does not show that the request has ended.
    h.WaitFor([&] { return !RequestGuard::Busy(RequestGuard::kSignIn); });
  }
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "Kivo could not be reached"));
  EXPECT_FALSE(store().HasKey(keys::kToken));
}

// The first answer is an error whose text lacks the word "failed", so the status alone has to stop
// the sign-in.
TEST_F(AuthTest, AnswerWithoutFailed) {
  // A success with an empty token still signs in; a failure never does.
  server.On("POST", "/api/auth/authenticate/CLIENT",
            {.status = 500, .body = R"({"message":"Internal error"})"});
  auth->Login();
  ASSERT_TRUE(h.WaitFor([&] { return ui->textErrorMessage->activeSelf(); }));
  EXPECT_FALSE(store().HasKey(keys::kToken));

  // Scripts the same path again, so the second Login on the same manager gets this answer instead
  // of the 500.
  server.On("POST", "/api/auth/authenticate/CLIENT",
            {.body = R"({"token":"","client":{"id":"c1"}})"});
  auth->Login();
  ASSERT_TRUE(h.WaitFor([&] { return Scene() == "Main"; }));
  // Looks for the key, not for a value: the failure above left it missing, and this success has to
  // write it.
  EXPECT_TRUE(store().HasKey(keys::kToken));
  EXPECT_EQ(store().GetString(keys::kClientId), "c1");
}

// A readable date is rewritten as year-month-day and loses its time; anything else comes back
// unchanged. With slashes, a leading year is followed by the month, and otherwise the month comes
// first, so 03/07/1999 is 7 March. Impossible days are not rolled over: 1999-02-29 stays as it is,
// while 2000-02-29 is a real leap day. An hour of 25 makes the whole text unreadable, so its time
// part stays too.
TEST(DateOfBirth, ReadsAsADateOrStaysAsItIs) {
  const std::pair<const char*, const char*> cases[] = {
      {"1999-03-07", "1999-03-07"},
      {"1999-03-07T14:30:00Z", "1999-03-07"},
      {"1999-3-7 08:05:00", "1999-03-07"},
      {"2000-02-29T23:59:59.123+01:00", "2000-02-29"},
      {"03/07/1999", "1999-03-07"},
      {"03/07/1999 8:05 PM", "1999-03-07"},
      {"1999/03/07", "1999-03-07"},
      {"1999-02-29", "1999-02-29"},  // no such day: not a date
      {"1999-13-01", "1999-13-01"},
      {"yesterday", "yesterday"},
      {"", ""},
      {"1999-03-07T25:00", "1999-03-07T25:00"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AuthManager::RewriteDateOfBirth(in), out) << in;
}

TEST_F(AuthTest, SignUpThenCodeSignsInWithTheSignUpPassword) {
  server.On("POST", "/api/auth/clientRegister", {.body = R"({"message":"registered"})"});
  server.On("POST", "/api/verifyMail/sendResetCode",
            {.body = R"({"message":"sent","token":"flow-1"})"});
  server.On("POST", "/api/verifyMail/verify",
            {.body = "Reset code verified", .contentType = "text/plain"});
  server.On("POST", "/api/auth/authenticate/CLIENT", {.body = kSignInAnswer});

  // The password is typed on its own step, which closes (and empties its field) before the
  // account is created.
  h.Step();
  // The fixture has already put this password in the field. Clearing it first makes the next
  // SetText a real change of text.
  auth->passwordInputArea->SetText("");
  auth->passwordInputArea->SetText("pa\"ss\\word1");
  auto* rule = auth->passwordInputArea->object().AddComponent<InputFieldValidation>();
  rule->myInputFieldType = InputFieldTypes::password;
  rule->inputField = auth->passwordInputArea;
  auth->passwordInputArea->object().SetActive(false);
  // A precondition for the rest of the test: with the field empty, SignUp can only get the
  // password from what was kept while it was typed.
  ASSERT_EQ(auth->passwordInputArea->text(), "");
  auth->SignUp();
  // Checked right after the call, so the button is locked before any answer arrives. It is
  // released again once the code screen is open.
  EXPECT_FALSE(auth->signUpButton->interactable);
  ASSERT_TRUE(h.WaitFor([&] { return ui->verifEmailContainer->activeSelf(); }));
  EXPECT_EQ(
      nlohmann::json::parse(server.RequestsTo("/api/auth/clientRegister").at(0).body)["password"],
      "pa\"ss\\word1");
  EXPECT_TRUE(auth->isFromSignUp);
  EXPECT_TRUE(auth->signUpButton->interactable);
  // The token from the sendResetCode answer is stored until the code is checked. It then goes out
  // as the bearer token of the verify request and is emptied after success.
  EXPECT_EQ(store().GetString(keys::kTokenVerifMail), "flow-1");
  EXPECT_EQ(ui->verifEmailContainerMailText->text, "amira@kivo.tn");
  EXPECT_EQ(server.RequestsTo("/api/verifyMail/sendResetCode").at(0).body,
            R"({"email":"amira@kivo.tn"})");

  // A verified code leads straight to a sign-in, without another call from the test.
  auth->CheckVerifEmailCode();
  ASSERT_TRUE(h.WaitFor([&] { return Scene() == "Main"; }));
  auto verify = server.RequestsTo("/api/verifyMail/verify").at(0);
  EXPECT_EQ(verify.Header("Authorization"), "Bearer flow-1");
  EXPECT_EQ(store().GetString(keys::kTokenVerifMail), "");
  auto login = server.RequestsTo("/api/auth/authenticate/CLIENT").at(0);
  // The sign-in field still holds abc12345, so this body proves that the password from the sign-up
  // was used.
  EXPECT_EQ(login.body, R"({"email":"amira@kivo.tn","password":"pa\"ss\\word1"})");
  // Searches for the password as it appears in a JSON body, with the backslash before the quote,
  // so a logged request body would be caught.
  EXPECT_FALSE(h.log().Contains("pa\\\"ss"));
  EXPECT_FALSE(h.log().Contains("flow-1"));
}

TEST_F(AuthTest, RefusedSignUpAndWrongCode) {
  server.On("POST", "/api/auth/clientRegister", {.status = 409, .body = R"({"message":"taken"})"});
  auth->SignUp();
  // SignUp locks the button at once, so its release marks the end of the refused request.
  ASSERT_TRUE(h.WaitFor([&] { return auth->signUpButton->interactable; }));
  EXPECT_TRUE(h.log().Contains("FAILED SIGNUP."));
  EXPECT_FALSE(auth->isFromSignUp);
  EXPECT_EQ(server.RequestsTo("/api/verifyMail/sendResetCode").size(), 0u);

  server.On("POST", "/api/verifyMail/verify",
            {.status = 400, .body = R"({"message":"Invalid code"})"});
  // The code check is called directly, without a successful sign-up before it. A wrong code shows
  // its own text, hidden again after about five seconds, and the screen stays.
  auth->CheckVerifEmailCode();
  ASSERT_TRUE(h.WaitFor([&] { return ui->invalidCodeVerifText->activeSelf(); }));
  h.Advance(5.1);
  EXPECT_FALSE(ui->invalidCodeVerifText->activeSelf());
  EXPECT_EQ(Scene(), "Auth");
}

// The register answer is the same 409 in both rounds; only the answer of the e-mail check decides
// which text appears. The two panels are wired in this test alone, and the refusal test above runs
// without them.
TEST_F(AuthTest, ARefusedSignUpSaysWhetherTheAddressHasAnAccountAlready) {
  auth->emailTakenText.Reset(Panel("EmailTaken"));
  auth->signUpFailedText.Reset(Panel("SignUpFailed"));
  server.On("POST", "/api/auth/clientRegister", {.status = 409, .body = R"({"message":"taken"})"});
  // The e-mail check answers with the account's nickname, or nothing for a free address.
  const std::pair<const char*, const char*> cases[] = {{"Amira", "EmailTaken"},
                                                       {"", "SignUpFailed"}};
  for (const auto& [known, shown] : cases) {
    server.On("POST", "/app/client/checkEmail", {.body = known, .contentType = "text/plain"});
    auth->SignUp();
    ASSERT_TRUE(h.WaitFor([&] { return h.Find(shown)->activeSelf(); })) << shown;
    // The address is sent as bare lower-case text, not as a JSON body. Taking the last request
    // matters in the second round, when the first round's request is still recorded.
    EXPECT_EQ(server.RequestsTo("/app/client/checkEmail").back().body, "amira@kivo.tn");
    // Long enough for the text to hide, so the second round starts with both panels off.
    h.Advance(5.1);
    EXPECT_FALSE(h.Find(shown)->activeSelf());
  }
}

TEST_F(AuthTest, ResendRestsThirtySeconds) {
  std::vector<std::string> shown;
  auth->StartResendCodeCooldown();
  EXPECT_FALSE(auth->yourButton->interactable);
  // The limit is 31 seconds of frames, 1860 steps, so a rest that never ended would fail the
  // checks below instead of looping for ever.
  for (int i = 0; i < 31 * 60 && auth->isCooldownActive; ++i) {
    const std::string& text = auth->cooldownText->text;
    // Records a text only when it differs from the last one. The label changes once a second,
    // giving 30 entries from "30" to "1"; a "0" would make it 31.
    if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
    h.Step(1.0 / 60);
  }
  ASSERT_EQ(shown.size(), 30u);
  EXPECT_EQ(shown.front(), "30");
  EXPECT_EQ(shown.back(), "1");
  EXPECT_TRUE(auth->yourButton->interactable);
  EXPECT_EQ(auth->cooldownText->text, "");
  // The counter is back at its full length, ready for the next resend.
  EXPECT_FLOAT_EQ(auth->cooldownTime, 30);
  EXPECT_NEAR(h.world().time().time, 30, 0.05);
}

// A game's sound player and its kind: lives for the run, ends at sign-out.
class LongLivedPlayer : public EndsAtSignOut {
  KIVO_COMPONENT(LongLivedPlayer)
};

TEST_F(AuthTest, SignOutKeepsExactlyTheThreeMarks) {
  store().SetInt(keys::kFirstTimeUser, 1);
  store().SetInt(keys::kTutoBrainko, 1);
  store().SetString(keys::kToken, "kv1_abc");
  store().SetString(keys::kUserScoreRequests, "[]");
  store().SetInt(keys::kKivocoins, 300);
  // The answer is held back, so the checks up to Release run while the request is still open.
  // Sign-out on the device must not wait for the backend.
  server.On("POST", "/api/auth/logout", {.hold = true});
  auto* logout = h.world().CreateObject("Logout")->AddComponent<LogoutManager>();
  Object* player = h.world().CreateObject("SoundPlayer");
  player->AddComponent<LongLivedPlayer>();
  // Objects kept this way survive a change of scene, so the player's disappearance has to come
  // from the sign-out itself.
  h.world().DontDestroyOnLoad(player);
  Object* other = h.world().CreateObject("Other");

  logout->Logout();
  h.Step();
  EXPECT_TRUE(h.world().FindObjectsOfType<LongLivedPlayer>(true).empty());
  // An ordinary object is still there, which shows that the scene has not been replaced yet.
  EXPECT_EQ(h.world().Find("Other"), other);
  // The test set only two of these marks itself. The token, the score requests and the coins must
  // be gone.
  EXPECT_EQ(store().Keys(),
            (std::vector<std::string>{"firsTimeZumbo", "firstTimeUser", "tutoBrainko"}));
  EXPECT_EQ(store().GetInt(keys::kFirstTimeUser), 1);
  EXPECT_EQ(store().GetInt(keys::kTutoBrainko), 1);
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  // The store was emptied first, and the request carries neither a token nor a body.
  EXPECT_FALSE(server.Requests()[0].Header("Authorization").has_value());
  EXPECT_EQ(server.Requests()[0].body, "");
  server.Release();
  // The other tests find the scene named Auth before any change, so it is the log line that makes
  // this wait for the released answer.
  ASSERT_TRUE(
      h.WaitFor([&] { return Scene() == "Auth" && h.log().Contains("Successful Logout"); }));
  EXPECT_EQ(store().GetString(keys::kToken), "");
}

}  // namespace
}  // namespace kivo::test
