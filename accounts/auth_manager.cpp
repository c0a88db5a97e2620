#include "accounts/auth_manager.h"

#include <cmath>
#include <cstdio>

#include "accounts/input_field_validation.h"
#include "core/api.h"
#include "core/endpoints.h"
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

// Reads N digits at POS.
bool Digits(std::string_view s, size_t& pos, size_t minCount, size_t maxCount, int& out) {
  size_t start = pos;
  out = 0;
  while (pos < s.size() && pos - start < maxCount && s[pos] >= '0' && s[pos] <= '9')
    out = out * 10 + (s[pos++] - '0');
  return pos - start >= minCount;
}

bool ValidDate(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A time of day after a date: "T10:30", " 10:30:15.250Z", "T10:30:15+01:00", " 8:05 PM".
bool TimeOfDay(std::string_view s, size_t pos) {
  if (pos == s.size()) return true;
  if (s[pos] != 'T' && s[pos] != ' ') return false;
  ++pos;
  int h = 0, mi = 0, sec = 0;
  if (!Digits(s, pos, 1, 2, h) || pos >= s.size() || s[pos++] != ':' || !Digits(s, pos, 2, 2, mi))
    return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!Digits(s, pos, 2, 2, sec)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      int fraction = 0;
      if (!Digits(s, pos, 1, 9, fraction)) return false;
    }
  }
  if (h > 23 || mi > 59 || sec > 60) return false;
  std::string_view rest = s.substr(pos);
  if (rest.empty() || rest == "Z") return true;
  if (rest == " AM" || rest == " PM") return h >= 1 && h <= 12;
  if (rest[0] == '+' || rest[0] == '-') {
    size_t p = 1;
    int oh = 0, om = 0;
    if (!Digits(rest, p, 2, 2, oh)) return false;
    if (p < rest.size() && rest[p] == ':') ++p;
    return Digits(rest, p, 2, 2, om) && p == rest.size() && oh <= 14 && om <= 59;
  }
  return false;
}

}  // namespace

std::string AuthManager::RewriteDateOfBirth(const std::string& text) {
  std::string_view s = text;
  int y = 0, m = 0, d = 0;
  size_t pos = 0;
  bool read = false;
  // Year first: 2000-01-31, 2000/1/31.
  if (Digits(s, pos, 4, 4, y) && pos < s.size() && (s[pos] == '-' || s[pos] == '/')) {
    char sep = s[pos++];
    read = Digits(s, pos, 1, 2, m) && pos < s.size() && s[pos++] == sep && Digits(s, pos, 1, 2, d);
  }
  // Month first: 01/31/2000.
  if (!read) {
    pos = 0;
    read = Digits(s, pos, 1, 2, m) && pos < s.size() && s[pos++] == '/' &&
           Digits(s, pos, 1, 2, d) && pos < s.size() && s[pos++] == '/' && Digits(s, pos, 4, 4, y);
  }
  if (!read || !ValidDate(y, m, d) || !TimeOfDay(s, pos)) return text;
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
  return out;
}

void AuthManager::StoreSignIn(const AuthResponse& r, bool onlyNonEmpty) {
  LocalStore* store = LocalStore::Current();
  if (!store) {
    log::Error("No local store: the sign-in values are not kept.");
    return;
  }
  const Client& c = r.client;
  const std::string dateOfBirth = RewriteDateOfBirth(c.dateOfBirth);
  const std::pair<std::string_view, const std::string*> values[] = {
      {keys::kToken, &r.token},           {keys::kEmail, &c.email},
      {keys::kClientId, &c.id},           {keys::kNickname, &c.nickname},
      {keys::kLocation, &c.location},     {keys::kPhoneNumber, &c.phone},
      {keys::kFullName, &c.fullname},     {keys::kGender, &c.gender},
      {keys::kPhoto, &c.photo},           {keys::kReferCode, &c.referralCode},
      {keys::kDateOfBirth, &dateOfBirth}, {keys::kGiftClaimed, &c.profileGiftClaimed}};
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
  if (passwordInputArea && passwordListener_)
    passwordInputArea->onValueChanged.RemoveListener(passwordListener_);
}

std::string AuthManager::FieldText(const Ref<ui::InputField>& field) {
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
  if (isFromSignUp && password.empty()) password = signUpPassword_;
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
  StartTask(Api::Post(urlLogin, LoginBody(),
                      [this](std::string answer, bool ok) { HandleLogin(answer, ok); }));
}

void AuthManager::HandleLogin(const std::string& answer, bool succeeded) {
  // A refused sign-in, and one that failed on the way, show the sign-in error: a failure
  // never signs anyone in with empty values.
  if (answer.find("failed") != std::string::npos || !succeeded) {
    if (UiManager* ui = Ui()) ui->SetLoginErrorMessage();
    log::Info("FAILED LOG IN.");
    return;
  }
  JsonResult<AuthResponse> response = FromJson<AuthResponse>(answer);
  if (!response) {
    log::Error("The sign-in answer could not be read: " +
               (response.null ? std::string("empty answer") : response.error));
    return;
  }
  StoreSignIn(*response, false);
  signUpPassword_.clear();
  OpenMain();
}

void AuthManager::SignUp() {
  if (!FieldText(passwordInputArea).empty()) signUpPassword_ = FieldText(passwordInputArea);
  SetInteractable(signUpButton, false);
  StartTask(Api::PostWithLoading(urlSignUp, SignUpBody(),
                                 [this](ApiText answer) { HandleSignUp(answer); }));
}

void AuthManager::HandleSignUp(const std::optional<std::string>& answer) {
  if (!answer) {
    log::Info("FAILED SIGNUP.");
    SetInteractable(signUpButton, true);
    return;
  }
  log::Info("Successful SignUp");
  isFromSignUp = true;
  VerifEmail();
}

void AuthManager::VerifEmail() {
  StartTask(Api::PostWithLoading(Address(endpoints::kSendVerifyCode), VerifEmailBody(),
                                 [this](ApiText answer) { HandleVerifEmail(answer); }));
}

void AuthManager::HandleVerifEmail(const std::optional<std::string>& answer) {
  SetInteractable(signUpButton, true);
  if (!answer) {
    log::Info("VerifEmail FAILED.");
    return;
  }
  JsonResult<VerifEmailCode> code = FromJson<VerifEmailCode>(*answer);
  if (!code || code->token.empty()) {
    log::Info("VerifEmail Token not found in the response");
    return;
  }
  VerifEmailToken = code->token;
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kTokenVerifMail, VerifEmailToken);
    store->Save();
  }
  if (isFromSignUp)
    if (UiManager* ui = Ui())
      ui->OpenVerifyEmailContainer(InputFieldValidation::Lower(FieldText(emailInputArea)));
}

void AuthManager::CheckVerifEmailCode() {
  StartTask(
      Api::PostWithBearerTokenVerifEmail(Address(endpoints::kVerifyCode), CodeCheckBody(),
                                         [this](ApiText answer) { HandleCodeCheck(answer); }));
}

void AuthManager::HandleCodeCheck(const std::optional<std::string>& answer) {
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
  if (isCooldownActive) return;
  StartTask(ResendCooldown());
}

Task<> AuthManager::ResendCooldown() {
  isCooldownActive = true;
  SetInteractable(yourButton, false);
  while (cooldownTime > 0) {
    if (cooldownText)
      cooldownText->SetText(std::to_string(static_cast<int>(std::ceil(cooldownTime))));
    co_await WaitSeconds{1};
    cooldownTime -= 1;
  }
  if (cooldownText) cooldownText->SetText("");
  SetInteractable(yourButton, true);
  isCooldownActive = false;
  cooldownTime = kCooldownSeconds;
}

}  // namespace kivo
