// Password recovery: the first step's answers, the code guard, the cooldown and the end of
// the flow.
#include <gtest/gtest.h>

#include "accounts/forgot_password_manager.h"
#include "core/store_keys.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "tests/accounts/signin_fixture.h"

namespace kivo::test {
namespace {

class RecoveryTest : public SigninTest {
 protected:
  // Builds the manager by hand, without a scene. Pages and feedbacks are bare panels whose
  // visibility is what the tests read, and just the email page starts visible. References are set
  // before the first step, in which the component starts.
  RecoveryTest() {
    Object* o = h.world().CreateObject("Recovery");
    m = o->AddComponent<ForgotPasswordManager>();
    m->sendResetCodeUrl = "/api/password/sendResetCode";
    m->verifyEmailUrl = "/api/password/verify";
    m->newPasswordUrl = "/api/password/reset";
    // Typed with capitals; the requests and the label are expected to carry it in lower case.
    m->emailField.Reset(Field("Email", "Amira@Kivo.tn"));
    m->codeField.Reset(Field("Code"));
    m->newPasswordField.Reset(Field("NewPassword"));
    m->emailText.Reset(MakeLabel("Mail"));
    m->invalidEmailFeedback.Reset(Panel("InvalidEmail"));
    m->invalidResetCodeFeedback.Reset(Panel("InvalidCode"));
    m->newPasswordFailedFeedback.Reset(Panel("Refused"));
    m->forgotPasswordPage.Reset(Panel("EmailPage", true));
    m->verifyEmailPage.Reset(Panel("CodePage"));
    m->createNewPasswordPage.Reset(Panel("PasswordPage"));
    m->successPasswordPage.Reset(Panel("DonePage"));
    h.Step();
  }
  bool Shown(const std::string& name) { return h.Find(name)->activeSelf(); }
  ForgotPasswordManager* m = nullptr;
};

TEST_F(RecoveryTest, TheCodePageOpensOnlyOnARecordWithAToken) {
  struct Case {
    int status;
    std::string body;
    bool movesOn;
  };
  // Both the message and a token that is not empty are needed, whatever the status: a 200 with an
  // HTML body, without a token or with the error message stays on the email page. The accepted
  // case comes last because nothing in the loop closes the code page again.
  const Case cases[] = {
      {200, "<html>maintenance</html>", false},
      {200, R"({"message":"Reset code sent"})", false},
      {200, R"({"message":"Reset code sent","token":""})", false},
      {404, R"({"message":"Invalid email address"})", false},
      {200, R"({"message":"Invalid email address"})", false},
      {200, R"({"message":"Reset code sent","token":"kv1_reset"})", true},
  };
  for (const Case& c : cases) {
    server.On("POST", "/api/password/sendResetCode", {.status = c.status, .body = c.body});
    // Lifts the cooldown that the previous round started; otherwise SendResetCode would ignore
    // this one. The feedback and the token are put back as well, so each case is judged on its own
    // answer.
    m->canSendCode = true;
    m->invalidEmailFeedback->SetActive(false);
    h.store().SetString(keys::kTokenPassword, "");
    m->SendResetCode();
    Settle();
    EXPECT_EQ(Shown("CodePage"), c.movesOn) << c.body;
    EXPECT_EQ(Shown("InvalidEmail"), !c.movesOn) << c.body;
    EXPECT_EQ(h.store().GetString(keys::kTokenPassword), c.movesOn ? "kv1_reset" : "") << c.body;
  }
  auto sent = server.RequestsTo("/api/password/sendResetCode");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().body, R"({"email":"amira@kivo.tn"})");
  EXPECT_EQ(h.Find("Mail")->GetComponent<ui::Label>()->text, "amira@kivo.tn");
}

TEST_F(RecoveryTest, ASecondCodeRequestWaitsTenSecondsWhateverTheAnswer) {
  server.On("POST", "/api/password/sendResetCode", {.status = 500, .body = "down"});
  m->SendResetCode();
  // Called before any answer can arrive, so the wait starts with the request and not with its
  // reply.
  m->SendResetCode();
  Settle();
  EXPECT_EQ(server.RequestsTo("/api/password/sendResetCode").size(), 1u);
  // Nine seconds are still too few; the 1.1 added below bring the wait to just over ten, and the
  // next request goes out. The 500 answer does not shorten it.
  h.Advance(9);
  m->SendResetCode();
  Settle();
  EXPECT_EQ(server.RequestsTo("/api/password/sendResetCode").size(), 1u);
  h.Advance(1.1);
  m->SendResetCode();
  Settle();
  EXPECT_EQ(server.RequestsTo("/api/password/sendResetCode").size(), 2u);
}

TEST_F(RecoveryTest, OnlyAWholeCodeIsSentAndOneAtATime) {
  h.store().SetString(keys::kTokenPassword, "kv1_reset");
  // The server holds its answer back, so the second press below surely falls while the first
  // request is open.
  server.On("POST", "/api/password/verify",
            {.body = "Reset code verified", .contentType = "text/plain", .hold = true});
  // Empty, too short, with a letter, and four Arabic digits: a whole code is four ASCII digits, so
  // these are stopped on the device.
  for (std::string code : {"", "123", "12a4", "١٢٣٤"}) {
    m->codeField->SetTextWithoutNotify(code);
    m->VerifyEmail();
    EXPECT_TRUE(Shown("InvalidCode")) << code;
  }
  EXPECT_TRUE(server.RequestsTo("/api/password/verify").empty());
  // The leading zero must survive, which is why the code travels as a string and not as a number.
  m->codeField->SetTextWithoutNotify("0421");
  m->VerifyEmail();
  m->VerifyEmail();
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  server.Release();
  Settle();
  auto sent = server.RequestsTo("/api/password/verify");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"email":"amira@kivo.tn","resetCode":"0421"})");
  // The request is authorised with the token that came with the reset code, not with a sign-in
  // token.
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer kv1_reset");
  EXPECT_TRUE(Shown("PasswordPage"));
}

TEST_F(RecoveryTest, ANewPasswordFollowsTheRuleAndEndsTheSignIn) {
  // Both tokens are present at the start, so their removal at the end can be seen.
  h.store().SetString(keys::kToken, "kv1_old");
  h.store().SetString(keys::kTokenPassword, "kv1_reset");
  // The earlier steps are skipped, so the page they would have opened is opened by hand.
  m->createNewPasswordPage->SetActive(true);
  m->newPasswordField->SetTextWithoutNotify("abcdefgh");  // no digit
  m->SetNewPassword();
  Settle();
  EXPECT_TRUE(server.RequestsTo("/api/password/reset").empty());

  server.On("POST", "/api/password/reset", {.status = 401, .body = "not verified"});
  // As long as the rejected password, so the digits are what makes the difference.
  m->newPasswordField->SetTextWithoutNotify("abcd1234");
  m->SetNewPassword();
  Settle();
  EXPECT_TRUE(Shown("Refused"));
  EXPECT_TRUE(Shown("PasswordPage"));

  server.On("POST", "/api/password/reset",
            {.body = "Password reset successfully", .contentType = "text/plain"});
  // Sent again without retyping: the refusal left the page open and the password in its field.
  m->SetNewPassword();
  Settle();
  // The refused attempt was recorded too, so the accepted one is the last.
  EXPECT_EQ(server.RequestsTo("/api/password/reset").back().body,
            R"({"email":"amira@kivo.tn","newPassword":"abcd1234"})");
  EXPECT_TRUE(Shown("DonePage"));
  // A sign-in made with the old password ends as well, not just the recovery.
  EXPECT_EQ(h.store().GetString(keys::kToken), "");
  EXPECT_EQ(h.store().GetString(keys::kTokenPassword), "");
}

}  // namespace
}  // namespace kivo::test
