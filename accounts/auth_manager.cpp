/*
 * Turns the account forms into JSON requests and routes each answer to a handler that moves the
 * player on. An accepted sign-up leads through HandleSignUp, VerifEmail and HandleVerifEmail to
 * the code step, and an accepted code leads through HandleCodeCheck to Login, which stores the
 * session and opens the main scene. isFromSignUp steers this chain: it decides which password
 * field Login reads and what follows an accepted code. signUpPassword_ carries the password
 * between the steps until a sign-in succeeds. The four form requests each take a RequestGuard hold
 * that travels with their answer handler.
 */
#include "accounts/auth_manager.h"

#include <cmath>

#include "accounts/custom_localized_string_event.h"
#include "accounts/input_field_validation.h"
#include "core/api.h"
#include "core/endpoints.h"
#include "core/iso_date.h"
#include "core/my_scene_manager.h"
#include "core/store_keys.h"
#include "core/ui_manager.h"
#include "engine/json/escape.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(AuthManager)

namespace {

// A flat JSON object of text members, in the order given, without white space.
std::string Body(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  std::string out = "{";
  for (const auto& [name, value] : members) {
    // A size above 1 means that a member already follows the opening brace, so the first gets no
    // comma: members a=1 and b=2 give {"a":"1","b":"2"}.
    if (out.size() > 1) out += ',';
    out += JsonQuote(name);
    out += ':';
    out += JsonQuote(value);
  }
  return out + "}";
}

void SetInteractable(const Ref<ui::Button>& button, bool value) {
  if (button) button->SetInteractable(value);
}

}  // namespace

std::string AuthManager::RewriteDateOfBirth(const std::string& text) {
  std::optional<IsoDate> date = ParseIsoDate(text);
  return date ? CalendarText(*date) : text;
}

void AuthManager::StoreSignIn(const AuthResponse& r, bool onlyNonEmpty) {
  LocalStore* store = LocalStore::Current();
  if (!store) {
    log::Error("No local store: the sign-in values are not kept.");
    return;
  }
  const Client& c = r.client;
  // Kept in a named local because the table below holds pointers, and this value has to outlive
  // the loop that reads them.
  const std::string dateOfBirth = RewriteDateOfBirth(c.dateOfBirth);
  const std::pair<std::string_view, const std::string*> values[] = {
      {keys::kToken, &r.token},           {keys::kEmail, &c.email},
      {keys::kClientId, &c.id},           {keys::kNickname, &c.nickname},
      {keys::kLocation, &c.location},     {keys::kPhoneNumber, &c.phone},
      {keys::kFullName, &c.fullname},     {keys::kGender, &c.gender},
      {keys::kPhoto, &c.photo},           {keys::kReferCode, &c.referralCode},
      {keys::kDateOfBirth, &dateOfBirth}, {keys::kGiftClaimed, &c.profileGiftClaimed}};
  // Without onlyNonEmpty, empty values are written too, so the nickname of an earlier player does
  // not survive a sign-in whose answer has none.
  for (const auto& [key, value] : values)
    if (!onlyNonEmpty || !value->empty()) store->SetString(key, *value);
  store->Save();
}

void AuthManager::Awake() {
  urlLogin = Address(endpoints::kLogin);
  urlSignUp = Address(endpoints::kSignUp);
}

void AuthManager::Start() {
  // The sign-up password field is emptied when its step closes; what was typed is kept for
  // the sign-up request and the sign-in that follows the accepted code.
  if (passwordInputArea)
    passwordListener_ = passwordInputArea->onValueChanged.AddListener(
        [this](std::string text) { signUpPassword_ = text; });
}

void AuthManager::OnDestroy() {
  // The listener captures a bare this, so it has to be removed before the component goes. An id of
  // 0 means that Start added none.
  if (passwordInputArea && passwordListener_)
    passwordInputArea->onValueChanged.RemoveListener(passwordListener_);
}

std::string AuthManager::FieldText(const Ref<ui::InputField>& field) {
  // A field the layout leaves unset reads as empty text, so the request bodies can be built
  // without testing each reference.
  return field ? field->text() : std::string();
}

UiManager* AuthManager::Ui() const {
  // The screen's own manager, or the one that took over the role for this screen.
  return myUiManager ? myUiManager.Get() : UiManager::instance;
}

void AuthManager::OpenMain() {
  if (mySceneManager)
    mySceneManager->LoadMain();
  else
    world().LoadScene(std::string(scenes::kMain));
}

std::string AuthManager::LoginBody() const {
  std::string password = FieldText(isFromSignUp ? passwordInputArea : LoginPasswordInputArea);
  // The field wins while it holds text. The kept password stands in only when the field is empty,
  // and only in the sign-up flow.
  if (isFromSignUp && password.empty()) password = signUpPassword_;
  // All four bodies put the address through the same Lower call, so the steps of one sign-up name
  // the address in one spelling.
  return Body({{"email", InputFieldValidation::Lower(FieldText(LoginEmailInputArea))},
               {"password", password}});
}

std::string AuthManager::SignUpBody() const {
  std::string password = FieldText(passwordInputArea);
  if (password.empty()) password = signUpPassword_;
  return Body({{"email", InputFieldValidation::Lower(FieldText(emailInputArea))},
               {"password", password},
               {"nickName", FieldText(nickName)},
               {"phoneNumber", ""},
               {"fullName", FieldText(fullName)},
               {"dateOfBirth", ""},
               {"location", ""},
               {"gender", ""},
               {"referralCode", FieldText(referCode)}});
}

std::string AuthManager::VerifEmailBody() const {
  return Body({{"email", InputFieldValidation::Lower(FieldText(emailInputArea))}});
}

std::string AuthManager::CodeCheckBody() const {
  return Body({{"email", InputFieldValidation::Lower(FieldText(emailInputArea))},
               {"resetCode", FieldText(resetCodeInputField)}});
}

void AuthManager::Login() {
  if (std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignIn))
    LoginWith(std::move(*taken));
}

void AuthManager::LoginWith(RequestGuard::Hold hold) {
  // The hold rides with the answer's handler: the answer, or the screen closing, frees it.
  StartTask(Api::Post(urlLogin, LoginBody(), [this, hold](PostOutcome outcome) {
    HandleLogin(outcome.body, outcome.succeeded, outcome.reached);
  }));
}

void AuthManager::ShowLoginError(std::string_view key, std::string_view table, bool paintFields) {
  UiManager* ui = Ui();
  if (!ui) return;
  // One error label, several messages: the entry is chosen before the label shows.
  if (ui->textErrorMessage)
    if (auto* text = ui->textErrorMessage->GetComponent<CustomLocalizedStringEvent>()) {
      // Both halves of the entry are set before RefreshString, which looks up the pair as it
      // stands at that moment.
      text->localizedString.table = std::string(table);
      text->localizedString.key = std::string(key);
      text->RefreshString();
    }
  if (paintFields)
    ui->SetLoginErrorMessage();
  else
    ui->ShowLoginNotice();
}

void AuthManager::HandleLogin(const std::string& answer, bool succeeded, bool reached) {
  // Tested first, because a request without an answer would otherwise be judged by the tests below
  // and could be shown as a wrong password.
  if (!reached) {
    ShowLoginError(kUnreachableKey);
    log::Warning("Kivo could not be reached: the sign-in got no answer.");
    return;
  }
  // A refused sign-in, and one that failed on the way, show the sign-in error: a failure
  // never signs anyone in with empty values.
  if (answer.find("failed") != std::string::npos || !succeeded) {
    ShowLoginError(kLoginErrorKey);
    log::Info("FAILED LOG IN.");
    return;
  }
  // Nothing is stored and the main scene stays closed unless the answer parses.
  JsonResult<AuthResponse> response = FromJson<AuthResponse>(answer);
  if (!response) {
    log::Error("The sign-in answer could not be read: " +
               (response.null ? std::string("empty answer") : response.error));
    return;
  }
  // Stored before OpenMain, so that the new token and profile are in place when the main scene
  // loads.
  StoreSignIn(*response, false);
  signUpPassword_.clear();
  OpenMain();
}

void AuthManager::SignUp() {
  if (std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kSignUp))
    SignUpWith(std::move(*taken));
}

void AuthManager::SignUpWith(RequestGuard::Hold hold) {
  // Text in the field replaces the kept password, which also covers a value put there without a
  // change event. An empty field leaves the kept one alone.
  if (!FieldText(passwordInputArea).empty()) signUpPassword_ = FieldText(passwordInputArea);
  // Off while the request runs. HandleSignUp turns it on again after a refusal, and
  // HandleVerifEmail does so once the code request that follows an accepted sign-up is answered.
  SetInteractable(signUpButton, false);
  StartTask(Api::PostWithLoading(urlSignUp, SignUpBody(),
                                 [this, hold](ApiText answer) { HandleSignUp(answer); }));
}

void AuthManager::HandleSignUp(const std::optional<std::string>& answer) {
  if (!answer) {
    log::Info("FAILED SIGNUP.");
    SetInteractable(signUpButton, true);
    StartTask(ExplainSignUpRefusal(InputFieldValidation::Lower(FieldText(emailInputArea))));
    return;
  }
  log::Info("Successful SignUp");
  // Set before VerifEmail because later steps read it: HandleVerifEmail to open the code
  // container, HandleCodeCheck to sign the player in.
  isFromSignUp = true;
  VerifEmail();
}

// The address is taken by value: the caller passes a temporary, and the coroutine outlives the
// call that started it.
Task<> AuthManager::ExplainSignUpRefusal(std::string email) {
  // The refusal carries no reason the client can rely on: the e-mail check tells whether
  // the address is taken.
  ApiAnswer check = Api::PostAsync(Address(endpoints::kCheckEmail), email);
  ApiText known = co_await check;
  // Only a non-empty answer other than "invalid_account" counts as taken. A failed check or an
  // empty answer falls back to the general refusal text, so the player is not told something the
  // check did not confirm.
  const bool taken = known && !known->empty() && *known != "invalid_account";
  Ref<Object> shown = taken ? emailTakenText : signUpFailedText;
  Ref<Object> hidden = taken ? signUpFailedText : emailTakenText;
  // A second refusal can come while the first message is still up; hiding the other text first
  // leaves a single message on the screen.
  if (hidden) hidden->SetActive(false);
  if (!shown) co_return;
  shown->SetActive(true);
  co_await WaitSeconds{kSignUpRefusalSeconds};
  // Tested again because the object may have gone during the five-second wait.
  if (shown) shown->SetActive(false);
}

void AuthManager::VerifEmail() {
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kResendCode);
  if (!taken) return;
  StartTask(
      Api::PostWithLoading(Address(endpoints::kSendVerifyCode), VerifEmailBody(),
                           [this, hold = *taken](ApiText answer) { HandleVerifEmail(answer); }));
}

void AuthManager::HandleVerifEmail(const std::optional<std::string>& answer) {
  // Done before the answer is looked at, so a failed code request gives the button back too.
  SetInteractable(signUpButton, true);
  if (!answer) {
    log::Info("VerifEmail FAILED.");
    return;
  }
  JsonResult<VerifEmailCode> code = FromJson<VerifEmailCode>(*answer);
  // A readable answer with an empty token counts as a failure, and the token kept from an earlier
  // request stays as it was.
  if (!code || code->token.empty()) {
    log::Info("VerifEmail Token not found in the response");
    return;
  }
  VerifEmailToken = code->token;
  if (LocalStore* store = LocalStore::Current()) {
    // The token lives in the member and in the store; HandleCodeCheck empties both once the code
    // is accepted.
    store->SetString(keys::kTokenVerifMail, VerifEmailToken);
    store->Save();
  }
  if (isFromSignUp)
    if (UiManager* ui = Ui())
      ui->OpenVerifyEmailContainer(InputFieldValidation::Lower(FieldText(emailInputArea)));
}

void AuthManager::CheckVerifEmailCode() {
  std::optional<RequestGuard::Hold> taken = RequestGuard::TryTake(RequestGuard::kVerification);
  if (!taken) return;
  StartTask(Api::PostWithBearerTokenVerifEmail(
      Address(endpoints::kVerifyCode), CodeCheckBody(),
      [this, hold = *taken](ApiText answer) { HandleCodeCheck(answer); }));
}

void AuthManager::HandleCodeCheck(const std::optional<std::string>& answer) {
  // The whole answer has to equal kCodeAccepted. A longer text that merely contains it is refused,
  // just like a missing answer.
  if (!answer || *answer != kCodeAccepted) {
    if (UiManager* ui = Ui()) ui->ShowFeedbackInvalidCode();
    return;
  }
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kTokenVerifMail, "");
    store->Save();
  }
  VerifEmailToken.clear();
  if (isFromSignUp) {
    // isFromSignUp is still true here, which makes LoginBody use the sign-up password.
    Login();
    return;
  }
  // An account verified from the sign-in form goes on to its password step.
  if (emailInputArea)
    if (auto* check = emailInputArea->object().GetComponent<InputFieldValidation>())
      check->checkEmailExistence();
  if (UiManager* ui = Ui())
    if (ui->verifEmailContainer) ui->verifEmailContainer->SetActive(false);
}

void AuthManager::StartResendCodeCooldown() {
  // Two countdowns at once would share cooldownTime and take two seconds off it per second. The
  // flag also stops calls that do not come from the disabled button.
  if (isCooldownActive) return;
  StartTask(ResendCooldown());
}

Task<> AuthManager::ResendCooldown() {
  isCooldownActive = true;
  SetInteractable(yourButton, false);
  // From 30 the label counts 30, 29 and so on down to 1, and the loop ends at 0 after 30 waits.
  // Because of the rounding up, a start at 2.5 would show 3, 2, 1.
  while (cooldownTime > 0) {
    if (cooldownText)
      cooldownText->SetText(std::to_string(static_cast<int>(std::ceil(cooldownTime))));
    co_await WaitSeconds{1};
    cooldownTime -= 1;
  }
  if (cooldownText) cooldownText->SetText("");
  SetInteractable(yourButton, true);
  isCooldownActive = false;
  // Refilled for the next run, which would otherwise find nothing left to count and end at once.
  cooldownTime = kCooldownSeconds;
}

}  // namespace kivo
