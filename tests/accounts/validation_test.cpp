// Field rules, the messages of the immediate check, and form passes that wait for the
// backend's e-mail and nickname checks.
#include <gtest/gtest.h>

#include "accounts/auth_manager.h"
#include "accounts/data_validation.h"
#include "accounts/dropdown_validator.h"
#include "accounts/form_validator.h"
#include "accounts/input_field_validation.h"
#include "accounts/password_input_field_script.h"
#include "core/request_guard.h"
#include "core/ui_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "tests/accounts/signin_fixture.h"

namespace kivo::test {
namespace {

using Kind = InputFieldTypes;

// Table of texts with the expected verdict, judged by the static rules directly, so no world,
// field or backend is needed.
TEST(FieldRules, EachKindJudgesItsText) {
  struct Case {
    Kind kind;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {Kind::email, "amira@kivo.tn", true},
      {Kind::email, "Amira.B+quiz@mail.kivo.tn", true},
      {Kind::email, "amira@localhost", false},  // the domain has no dot
      {Kind::email, "amira@kivo.t", false},
      {Kind::email, "amira kivo@kivo.tn", false},
      {Kind::email, "amira@kivo.tn\n", false},
      {Kind::password, "abc12345", true},
      {Kind::password, "abcdefgh", false},  // letters alone
      {Kind::password, "12345678", false},  // digits alone
      {Kind::password, "abc1234", false},   // seven characters
      {Kind::password, "éééééé1a", true},   // characters, not bytes
      {Kind::password, "ééé1", false},      // 8 bytes, 4 characters
      {Kind::nickname, "ab", false},
      {Kind::nickname, "abc", true},
      {Kind::nickname, "ab cd", false},
      {Kind::nickname, "نور", true},
      {Kind::phoneNumber, "21234567", true},
      {Kind::phoneNumber, "9xxxxxxx", true},  // the other seven are not examined
      {Kind::phoneNumber, "31234567", false},
      {Kind::phoneNumber, "2123456", false},
      {Kind::phoneNumber, "212345678", false},
      {Kind::fullName, "  ab  ", false},  // two characters once trimmed
      {Kind::fullName, " Amira ", true},
      {Kind::fullName, "Nûr", true},
  };
  for (const Case& c : cases) {
    // Starts false so that a kind without a rule counts as invalid.
    bool got = false;
    switch (c.kind) {
      case Kind::email:
        got = InputFieldValidation::EmailRule(c.text);
        break;
      case Kind::password:
        got = InputFieldValidation::PasswordRule(c.text);
        break;
      case Kind::nickname:
        got = InputFieldValidation::NicknameRule(c.text);
        break;
      case Kind::phoneNumber:
        got = InputFieldValidation::PhoneNumberRule(c.text);
        break;
      case Kind::fullName:
        got = InputFieldValidation::FullNameRule(c.text);
        break;
      case Kind::none:
        break;
    }
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the message names
    // the kind and text of the row that broke.
    EXPECT_EQ(got, c.valid) << InputFieldTypeName(c.kind) << " \"" << c.text << "\"";
  }
}

// Two password rules exist side by side and must not be merged unnoticed: "abc12345" passes
// InputFieldValidation but fails DataValidation until it has a capital, as in "Abc12345". Texts of
// a single character class fail both.
TEST(FieldRules, OlderCheckerWantsBothLetterCases) {
  EXPECT_TRUE(InputFieldValidation::PasswordRule("abc12345"));
  EXPECT_FALSE(DataValidation::PasswordRule("abc12345"));
  EXPECT_TRUE(DataValidation::PasswordRule("Abc12345"));
  for (const char* weak : {"abcdefgh", "12345678", "ABCDEFGH"}) {
    EXPECT_FALSE(InputFieldValidation::PasswordRule(weak)) << weak;
    EXPECT_FALSE(DataValidation::PasswordRule(weak)) << weak;
  }
  EXPECT_TRUE(DataValidation::EmailRule("amira@kivo.tn"));
}

// Adds a ready-made validator to the sign-in fixture. Tests keep the returned pointers and do not
// look objects up by name, so several validators with equally named parts can live in one test.
class ValidationTest : public SigninTest {
 protected:
  // A validator of KIND on a field holding TEXT, with all four message objects.
  InputFieldValidation* Validator(Kind kind, const std::string& text) {
    ui::InputField* field = Field("Field", text);
    auto* v = field->object().AddComponent<InputFieldValidation>();
    v->myInputFieldType = kind;
    v->inputField.Reset(field);
    // The message panels start inactive, so a message found showing was switched on by the code
    // under test.
    v->errorText.Reset(Panel("Error"));
    v->errorTextPassword.Reset(Panel("SecondError"));
    v->emptyErrorText.Reset(Panel("Required"));
    v->alreadyExistsText.Reset(Panel("Taken"));
    return v;
  }
  // False for an unset reference as well as for an inactive object. It reads the object's own
  // flag, so a hidden parent makes no difference.
  static bool Shown(const Ref<Object>& o) { return o && o->activeSelf(); }
};

TEST_F(ValidationTest, ImmediateCheckShowsTheMessageOfTheFault) {
  // Five characters are long enough for a nickname, so the space is the fault, and that has its
  // own message in errorTextPassword.
  auto* spaced = Validator(Kind::nickname, "ab cd");
  spaced->Validate();
  EXPECT_FALSE(spaced->validate);
  EXPECT_TRUE(Shown(spaced->errorTextPassword));
  EXPECT_FALSE(Shown(spaced->errorText));
  EXPECT_TRUE(h.log().Contains("Incorrect nickname"));

  // Two characters without a space: now the length is the fault and the general message shows
  // instead.
  auto* shortName = Validator(Kind::nickname, "ab");
  shortName->Validate();
  EXPECT_FALSE(shortName->validate);
  EXPECT_TRUE(Shown(shortName->errorText));
  EXPECT_FALSE(Shown(shortName->errorTextPassword));

  auto* password = Validator(Kind::password, "abcdefgh");
  password->Validate();
  EXPECT_TRUE(Shown(password->errorTextPassword));  // the rule, not the hint
  EXPECT_FALSE(Shown(password->errorText));

  auto* email = Validator(Kind::email, "amira@kivo");
  // The continue button is optional; when set, it follows the verdict, off for "amira@kivo" and on
  // again once the domain has a dot.
  email->continueButton.Reset(MakeButton("Continue"));
  email->Validate();
  EXPECT_FALSE(email->continueButton->interactable);
  // The text changes without a change event, so the next verdict comes from the explicit Validate
  // call alone.
  email->inputField->SetTextWithoutNotify("amira@kivo.tn");
  email->Validate();
  EXPECT_TRUE(email->validate);
  EXPECT_TRUE(email->continueButton->interactable);
  EXPECT_FALSE(Shown(email->errorText));
}

// Empty text is treated as not yet judged, not as wrong: the required message shows but the last
// verdict stays. A field that was valid before therefore remains valid after being emptied.
TEST_F(ValidationTest, EmptyTextShowsRequiredAndKeepsTheFlag) {
  auto* v = Validator(Kind::fullName, "Amira Ben Salah");
  v->Validate();
  ASSERT_TRUE(v->validate);
  v->inputField->SetTextWithoutNotify("");
  v->Validate();
  EXPECT_TRUE(v->validate);
  EXPECT_TRUE(Shown(v->emptyErrorText));
  EXPECT_FALSE(Shown(v->errorText));

  // Hidden: the flag goes and a password's text is cleared.
  auto* password = Validator(Kind::password, "abc12345");
  password->Validate();
  // The validator sits on the field's own object, so hiding that object is enough to reset it;
  // Validate is not called again.
  password->object().SetActive(false);
  EXPECT_FALSE(password->validate);
  EXPECT_EQ(password->inputField->text(), "");
}

// Runs three passes over one form: a bad address blocks it, a never judged empty field blocks it,
// and without that field it completes. The done callback must fire in the last pass alone.
TEST_F(ValidationTest, FormPassWaitsForTheBackendChecks) {
  // The body answers whether the nickname is taken, so "false" is the good answer here.
  server.On("POST", "/app/client/checkNickname", {.body = "false", .contentType = "text/plain"});
  server.On("POST", "/app/client/checkEmail", {.body = "", .contentType = "text/plain"});
  auto* email = Validator(Kind::email, "Amira@Localhost");
  email->signUpPanel.Reset(Panel("SignUp"));
  auto* nickname = Validator(Kind::nickname, "ab");  // breaks the local rule
  // Created now but left out of the first pass, so it has no earlier verdict when it joins the
  // second.
  auto* fullName = Validator(Kind::fullName, "");    // never judged
  auto* form = h.world().CreateObject("Form")->AddComponent<FormValidator>();
  form->inputFieldValidations = {Ref(email), Ref(nickname)};

  bool done = false;
  // The pass runs as a task on the form because it spans frames while the answers are awaited. The
  // callback is called just for a valid result, so done staying false is itself a check.
  form->StartTask(form->ValidateFormPass([&] { done = true; }));
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestCount() >= 2; }));
  Settle();
  // The address fails the rule but is still checked, in lower case as the bare body.
  EXPECT_EQ(server.RequestsTo("/app/client/checkEmail").at(0).body, "amira@localhost");
  EXPECT_EQ(server.RequestsTo("/app/client/checkNickname").at(0).body, "ab");
  // The empty body means that the address is not registered, which opens the sign-up panel
  // although the address breaks the rule.
  EXPECT_TRUE(Shown(email->signUpPanel));
  // "false" from the backend decides: the nickname counts as valid; the address does not.
  EXPECT_TRUE(nickname->validate);
  EXPECT_FALSE(email->validate);
  EXPECT_FALSE(form->lastPassValid());
  EXPECT_FALSE(done);

  email->inputField->SetTextWithoutNotify("amira@kivo.tn");
  form->inputFieldValidations = {Ref(email), Ref(nickname), Ref(fullName)};
  form->StartTask(form->ValidateFormPass([&] { done = true; }));
  // Two requests came from the first pass, so four means that both backend checks of the second
  // have been sent.
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestCount() >= 4; }));
  Settle();
  // Address and nickname are fine by now; the empty full name has no earlier valid verdict to
  // keep, so it alone holds the form back.
  EXPECT_FALSE(done) << "an empty field that was never judged keeps the form invalid";
  EXPECT_TRUE(Shown(fullName->emptyErrorText));

  form->inputFieldValidations = {Ref(email), Ref(nickname)};
  form->StartTask(form->ValidateFormPass([&] { done = true; }));
  EXPECT_TRUE(h.WaitFor([&] { return done; }));
}

// Feeds the answers straight to HandleEmailCheck as a body and a success flag. A nickname opens
// the password step, an empty or failed answer opens sign-up, and "invalid_account" opens
// verification and requests a code.
TEST_F(ValidationTest, EmailCheckAnswersOpenTheirPanel) {
  UiManager* ui = MakeUiManager();
  auto* auth = h.world().CreateObject("Auth")->AddComponent<AuthManager>();
  // Mixed case on purpose: the panel text and the request body further down must both be in lower
  // case.
  auto* v = Validator(Kind::email, "Amira@Kivo.tn");
  v->signUpPanel.Reset(Panel("SignUp"));
  // Starts visible, so that finding it hidden later shows that the step was really changed.
  v->firstPanel.Reset(Panel("EmailStep", true));
  v->secondPanel.Reset(Panel("PasswordStep"));
  v->nicknameText.Reset(MakeLabel("Nickname"));
  v->myAuthManager.Reset(auth);
  auth->emailInputArea = v->inputField;

  // A text that is no special answer is taken as the nickname of a registered account.
  v->HandleEmailCheck("amira_b", true);
  EXPECT_EQ(v->nicknameText->text, "amira_b");
  EXPECT_TRUE(Shown(v->secondPanel));
  EXPECT_FALSE(Shown(v->firstPanel));
  EXPECT_TRUE(h.log().Contains("PostEmailCheck Response Json + amira_b"));

  // A failed check is handled as an absent answer (not registered); its error page is never
  // taken for a nickname.
  v->HandleEmailCheck(R"({"message":"Internal error"})", false);
  EXPECT_EQ(v->nicknameText->text, "amira_b");
  EXPECT_TRUE(Shown(v->signUpPanel));
  // Hidden again before the next answer; otherwise the panel left open by the previous call would
  // satisfy the check.
  v->signUpPanel->SetActive(false);
  v->HandleEmailCheck("", false);
  EXPECT_TRUE(Shown(v->signUpPanel));
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "The e-mail check failed"));

  v->signUpPanel->SetActive(false);
  v->HandleEmailCheck("", true);
  EXPECT_TRUE(Shown(v->signUpPanel));

  server.On("POST", "/api/verifyMail/sendResetCode",
            {.body = R"({"message":"sent","token":"flow"})"});
  v->HandleEmailCheck("invalid_account", true);
  EXPECT_TRUE(Shown(ui->verifEmailContainer));
  EXPECT_EQ(ui->verifEmailContainerMailText->text, "amira@kivo.tn");
  // A count of one also shows that the answers handled before this one sent no request of their
  // own.
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestCount() == 1; }));
  EXPECT_EQ(server.Requests()[0].body, R"({"email":"amira@kivo.tn"})");
  EXPECT_TRUE(h.log().Contains("Invalid Account "));
}

// Follows the sign-in button through its two stages, the address check and then authentication.
// Three presses get three different check answers, and one of them alone may reach the
// authenticate path.
TEST_F(ValidationTest, SignInChecksTheAddressFirst) {
  UiManager* ui = MakeUiManager();
  auto* auth = h.world().CreateObject("Auth")->AddComponent<AuthManager>();
  auth->myUiManager.Reset(ui);
  auto* email = Validator(Kind::email, "Amira@Kivo.tn");
  email->myAuthManager.Reset(auth);
  // Validator, login and sign-up share one input field, so a single text change reaches all of
  // them.
  auth->LoginEmailInputArea = email->inputField;
  auth->emailInputArea = email->inputField;
  auth->LoginPasswordInputArea.Reset(Field("Password", "abc12345"));
  auto* form = h.world().CreateObject("LoginForm")->AddComponent<FormValidator>();
  form->inputFieldValidations = {Ref(email)};
  form->myAuthManager.Reset(auth);
  form->myUiManager.Reset(ui);
  server.On("POST", "/api/verifyMail/sendResetCode", {.body = R"({"token":"flow"})"});
  server.On("POST", "/api/auth/authenticate/CLIENT", {.body = "failed"});

  // An account that is not verified yet goes to verification, not to the sign-in.
  server.On("POST", "/app/client/checkEmail",
            {.body = "invalid_account", .contentType = "text/plain"});
  form->OnSignInButtonClick();
  ASSERT_TRUE(
      h.WaitFor([&] { return server.RequestsTo("/api/verifyMail/sendResetCode").size() == 1; }));
  // Gives a wrongly sent sign-in time to arrive before the test claims that there was none.
  Settle();
  EXPECT_EQ(server.RequestsTo("/app/client/checkEmail").at(0).body, "amira@kivo.tn");
  EXPECT_TRUE(Shown(ui->verifEmailContainer));
  EXPECT_EQ(ui->verifEmailContainerMailText->text, "amira@kivo.tn");
  EXPECT_TRUE(server.RequestsTo("/api/auth/authenticate/CLIENT").empty());
  EXPECT_FALSE(Shown(ui->textErrorMessage));

  // A known, verified account signs in after the check.
  server.On("POST", "/app/client/checkEmail", {.body = "amira_b", .contentType = "text/plain"});
  form->OnSignInButtonClick();
  ASSERT_TRUE(
      h.WaitFor([&] { return server.RequestsTo("/api/auth/authenticate/CLIENT").size() == 1; }));

  // A malformed address shows the sign-in error and sends no sign-in.
  server.On("POST", "/app/client/checkEmail", {.body = "", .contentType = "text/plain"});
  email->inputField->SetTextWithoutNotify("amira@kivo");
  form->OnSignInButtonClick();
  ASSERT_TRUE(h.WaitFor([&] { return Shown(ui->textErrorMessage); }));
  Settle();
  // Still the one request of the verified account; the malformed address added none.
  EXPECT_EQ(server.RequestsTo("/api/auth/authenticate/CLIENT").size(), 1u);
}

// The form compares the two fields itself, beyond the rule of each. Both texts here would pass the
// password rule and differ in the last character alone.
TEST_F(ValidationTest, RepeatedPasswordMustMatch) {
  auto* password = Validator(Kind::password, "abc12345");
  auto* form = h.world().CreateObject("PasswordForm")->AddComponent<FormValidator>();
  form->inputFieldValidations = {Ref(password)};
  form->confirmPassword.Reset(Field("Confirm", "abc12346"));
  form->confirmMismatchText.Reset(Panel("Mismatch"));
  bool done = false;
  form->StartTask(form->ValidateFormPass([&] { done = true; }));
  // This form needs no backend, so there is no request count to wait for; settling just gives the
  // task frames to finish in.
  Settle();
  EXPECT_FALSE(done);
  EXPECT_FALSE(form->lastPassValid());
  EXPECT_TRUE(Shown(form->confirmMismatchText));

  form->confirmPassword->SetTextWithoutNotify("abc12345");
  form->StartTask(form->ValidateFormPass([&] { done = true; }));
  EXPECT_TRUE(h.WaitFor([&] { return done; }));
  // A matching pass must also take down the message left by the failed one.
  EXPECT_FALSE(Shown(form->confirmMismatchText));
}

TEST_F(ValidationTest, EyeRevealsAndMasksThePassword) {
  MakeUiManager();
  ui::InputField* field = Field("Password", "abc12345");
  field->SetContentType(ui::InputField::ContentType::Password);
  auto* eye = h.world().CreateObject("Eye")->AddComponent<PasswordInputFieldScript>();
  eye->myPassField.Reset(field);
  // The icons start in the state that fits a masked password: hidden on, active off.
  eye->hidden.Reset(Panel("Hidden", true));
  eye->active.Reset(Panel("Shown"));
  h.Step();
  // Each call flips the state. The first switches the content type to Standard, the second returns
  // it to Password, and the icons swap along with it.
  eye->ShowPass();
  EXPECT_EQ(field->contentType, ui::InputField::ContentType::Standard);
  EXPECT_TRUE(Shown(eye->active));
  EXPECT_FALSE(Shown(eye->hidden));
  eye->ShowPass();
  EXPECT_EQ(field->contentType, ui::InputField::ContentType::Password);
  EXPECT_FALSE(Shown(eye->active));
  EXPECT_TRUE(Shown(eye->hidden));
}

// An empty code is accepted at once without a request. A given code is sent as the bare body, and
// "false" rejects it, the reverse of the nickname check, where "false" means valid.
TEST_F(ValidationTest, ReferralCodeIsOptionalButCheckedWhenGiven) {
  server.On("POST", "/app/client/checkReferralCode",
            {.body = "false", .contentType = "text/plain"});
  auto* v = Validator(Kind::none, "");
  v->CheckReferallCodeExistence();
  EXPECT_TRUE(v->validate);
  EXPECT_EQ(server.RequestCount(), 0u);

  v->inputField->SetTextWithoutNotify("KVDEMO0");
  v->CheckReferallCodeExistence();
  // The flag is true from the empty code, so its drop to false marks the arrival of the verdict.
  ASSERT_TRUE(h.WaitFor([&] { return !v->validate; }));
  EXPECT_TRUE(Shown(v->errorText));
  EXPECT_EQ(server.Requests()[0].body, "KVDEMO0");
}

TEST_F(ValidationTest, DropdownNeedsAChoiceAndResetsWhenHidden) {
  Object* o = h.world().CreateObject("Gender");
  auto* list = o->AddComponent<ui::Dropdown>();
  // Entry 0 is the prompt and the value a new list starts with, so it counts as no choice; index 2
  // is "Male".
  list->AddOptions(std::vector<std::string>{"Choose", "Female", "Male"});
  auto* v = o->AddComponent<DropdownValidator>();
  v->myDropdown.Reset(list);
  v->errorText.Reset(Panel("GenderError"));
  v->ValidateDropdown();
  EXPECT_FALSE(v->isValid);
  EXPECT_TRUE(Shown(v->errorText));
  list->SetValue(2);
  v->ValidateDropdown();
  EXPECT_TRUE(v->isValid);
  EXPECT_FALSE(Shown(v->errorText));
  o->SetActive(false);
  // Hiding the object puts the list back on the prompt, so a reopened form asks for a choice
  // again.
  EXPECT_EQ(list->value(), 0);
}

}  // namespace
}  // namespace kivo::test

namespace kivo::test {
namespace {

// Two presses of one control inside one frame: the second is ignored until the first's
// answer has been handled, and the control's own state is left alone.
TEST_F(ValidationTest, TwoTapsInOneFrameSendOneSignIn) {
  UiManager* ui = MakeUiManager();
  auto* auth = h.world().CreateObject("Auth")->AddComponent<AuthManager>();
  auth->myUiManager.Reset(ui);
  auto* email = Validator(Kind::email, "amira@kivo.tn");
  auth->LoginEmailInputArea = email->inputField;
  auth->LoginPasswordInputArea.Reset(Field("Password", "abc12345"));
  auto* form = h.world().CreateObject("LoginForm")->AddComponent<FormValidator>();
  form->inputFieldValidations = {Ref(email)};
  form->myAuthManager.Reset(auth);
  ui::Button* signIn = MakeButton("SignIn");
  signIn->onClick.AddListener([form] { form->OnSignInButtonClick(); });
  // The held answer keeps the request open, which leaves a window in which further presses can be
  // tried.
  server.On("POST", "/app/client/checkEmail",
            {.body = "amira_b", .contentType = "text/plain", .hold = true});
  server.On("POST", "/api/auth/authenticate/CLIENT", {.body = "failed", .hold = true});

  signIn->Press();
  signIn->Press();
  // The second press is dropped by a guard and not by disabling the button, so code that sets
  // interactable for other reasons is not disturbed.
  EXPECT_TRUE(signIn->interactable);
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  // Returns although the check is unanswered, because held requests count as settled. A second
  // check, had one been sent, would have arrived by now.
  Settle();
  EXPECT_EQ(server.RequestsTo("/app/client/checkEmail").size(), 1u);
  // Any other sign-in waits too: only one runs at a time.
  auth->Login();
  server.Release();
  // The released check leads to authentication, whose answer is held as well, so the held count
  // comes back to one.
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  // Pressed between the two stages: the guard has to span the whole sign-in, not just the address
  // check.
  signIn->Press();
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return ui->textErrorMessage->activeSelf(); }));
  Settle();
  // Three presses and one direct Login call have led to a single request on each path.
  EXPECT_EQ(server.RequestsTo("/app/client/checkEmail").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/api/auth/authenticate/CLIENT").size(), 1u);

  // The answer frees the control.
  server.On("POST", "/app/client/checkEmail", {.body = "amira_b", .contentType = "text/plain"});
  server.On("POST", "/api/auth/authenticate/CLIENT", {.body = "failed"});
  // One authentication came before, so a count of two proves that this press went through.
  signIn->Press();
  ASSERT_TRUE(
      h.WaitFor([&] { return server.RequestsTo("/api/auth/authenticate/CLIENT").size() == 2; }));
}

TEST_F(ValidationTest, TwoTapsInOneFrameSendOneSignUpAndAClosedScreenFreesIt) {
  auto* auth = h.world().CreateObject("Auth")->AddComponent<AuthManager>();
  auth->emailInputArea.Reset(Field("Email", "amira@kivo.tn"));
  auth->passwordInputArea.Reset(Field("Password", "abc12345"));
  auth->signUpButton.Reset(MakeButton("SignUpButton"));
  auto* name = Validator(Kind::fullName, "Amira Ben Salah");
  auth->fullName = name->inputField;
  auto* form = h.world().CreateObject("ProfileForm")->AddComponent<FormValidator>();
  form->inputFieldValidations = {Ref(name)};
  form->myAuthManager.Reset(auth);
  ui::Button* finish = MakeButton("Finish");
  finish->onClick.AddListener([form] { form->FinishSignUp(); });
  // Held until the end of the test, so the sign-up is still unanswered when its screen is
  // destroyed.
  server.On("POST", "/api/auth/clientRegister", {.body = "{}", .hold = true});

  finish->Press();
  finish->Press();
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  Settle();
  EXPECT_EQ(server.RequestsTo("/api/auth/clientRegister").size(), 1u);
  // The guard is asked by key and not through a control, so its state can outlast the objects that
  // took it; the checks below depend on its being given back.
  EXPECT_TRUE(RequestGuard::Busy(RequestGuard::kSignUp));

  // The screen goes while the answer waits: nothing is left holding the control.
  h.world().Destroy(&auth->object());
  h.world().Destroy(&form->object());
  h.Step();
  // The server still holds the answer here, so the key was freed by the destruction of the objects
  // and not by a reply.
  EXPECT_FALSE(RequestGuard::Busy(RequestGuard::kSignUp));
  // Lets the held answer go after the check, so that it cannot be what freed the key.
  server.Release();
}

}  // namespace
}  // namespace kivo::test
