/*
 * Judges one form field and shows the message that fits. Validate applies the local rule for the
 * field's kind, while ValidateFirstForm also waits for the backend on e-mails and nicknames. The
 * check methods post the text, and the matching Handle method turns the answer into panels,
 * messages or the shared validate flag. A second group of methods tracks the typed text in
 * currentText and the last committed text in previousText, so that an edit can be kept or dropped.
 * OnDisable resets the outcome and the messages.
 */
#include "accounts/input_field_validation.h"

#include <regex>

#include "accounts/auth_manager.h"
#include "core/api.h"
#include "core/endpoints.h"
#include "core/shaped_text.h"
#include "core/ui_manager.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/utf8.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(InputFieldValidation)

namespace {

// Tests ASCII white space only. Bytes of multi-byte UTF-8 characters never match, so trimming
// cannot cut a character in half.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, not a copy, so it must not outlive that text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string InputFieldValidation::DidLoadLayout() {
  if (static_cast<int>(myInputFieldType) < 0 || static_cast<int>(myInputFieldType) > 5)
    return "myInputFieldType: 0 (none) to 5 (fullName)";
  if (!inputField) {
    // A layout may leave inputField out when the text input sits on the same object; loading is
    // refused only if neither is found.
    inputField.Reset(object().GetComponent<ui::InputField>());
    if (!inputField) return "inputField: a text input is required (or one on this object)";
  }
  return {};
}

std::string InputFieldValidation::Text() const {
  return inputField ? inputField->text() : std::string();
}

bool InputFieldValidation::MatchesWhole(std::string_view text, std::string_view pattern) {
  // Characters, not bytes: "at least 8 characters" counts what the player typed.
  static_assert(sizeof(wchar_t) == 4, "wide characters hold one code point");
  // Decoding first makes one accented letter count as one character, although it takes two or more
  // bytes in UTF-8.
  std::u32string chars = ui::utf8::Decode(text);
  std::wstring wide(chars.begin(), chars.end());
  // The pattern is widened byte by byte and not decoded, so it has to be plain ASCII.
  std::wstring widePattern(pattern.begin(), pattern.end());
  // regex_match must cover the whole text; a valid part inside a longer text is not enough.
  return std::regex_match(wide, std::wregex(widePattern, std::regex::ECMAScript));
}

bool InputFieldValidation::EmailRule(std::string_view text) {
  return MatchesWhole(text, emailPattern);
}

bool InputFieldValidation::PasswordRule(std::string_view text) {
  return MatchesWhole(text, passwordPattern);
}

bool InputFieldValidation::NicknameRule(std::string_view text) {
  // Needs at least three characters and no space: "Ali" passes, "Al" is too short and "A li" has a
  // space.
  return !text.empty() && text.find(' ') == std::string_view::npos && ui::utf8::Length(text) > 2;
}

bool InputFieldValidation::PhoneNumberRule(std::string_view text) {
  // The length is tested first, so front() below never runs on an empty text.
  if (ui::utf8::Length(text) != 8) return false;
  char first = text.front();
  return first == '2' || first == '4' || first == '5' || first == '9';
}

bool InputFieldValidation::FullNameRule(std::string_view text) {
  // Spaces at the ends do not count but inner ones do: "  Al " is 2 characters and fails, "A B" is
  // 3 and passes.
  return ui::utf8::Length(Trim(text)) > 2;
}

std::string InputFieldValidation::Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Works locally and at once, with no request. An empty text is answered by its own message, and
// the format messages are hidden so that the two never show together.
void InputFieldValidation::Validate() {
  const std::string text = Text();
  if (text.empty()) {
    Show(emptyErrorText, true);
    Show(errorText, false);
    Show(errorTextPassword, false);
    return;
  }
  Show(emptyErrorText, false);
  switch (myInputFieldType) {
    case InputFieldTypes::email:
      validate = ValidateEmail();
      if (validate) {
        // Among the kinds handled here, only an e-mail switches the continue button on and off.
        if (continueButton) continueButton->SetInteractable(true);
        Show(errorText, false);
      } else {
        ShowErrorText();
        if (continueButton) continueButton->SetInteractable(false);
      }
      break;
    case InputFieldTypes::password:
      validate = ValidatePassword();
      if (!validate)
        ShowErrorText();
      else
        Show(errorTextPassword, false);
      break;
    case InputFieldTypes::nickname:
      validate = ValidateNickname();
      // A nickname has two messages: a rejected one with a space, such as "my name", uses the
      // errorTextPassword slot, while one rejected without a space, such as "ab", uses errorText.
      // Showing one hides the other.
      if (!validate && text.find(' ') != std::string::npos) {
        Show(errorTextPassword, true);
        Show(errorText, false);
        log::Info("Incorrect nickname");
      } else if (!validate) {
        ShowErrorText();
        Show(errorTextPassword, false);
      } else {
        Show(errorTextPassword, false);
        log::Info("Correct nickname");
        Show(errorText, false);
      }
      break;
    case InputFieldTypes::phoneNumber:
      validate = ValidatePhoneNumber();
      if (validate) {
        log::Info("Correct phone number");
        Show(errorText, false);
      } else {
        ShowErrorText();
        log::Info("Incorrect phone number");
      }
      break;
    case InputFieldTypes::fullName:
      validate = ValidateFullName();
      if (validate) {
        log::Info("Correct full name");
        Show(errorText, false);
      } else {
        ShowErrorText();
        log::Info("Incorrect full name");
      }
      break;
    case InputFieldTypes::none:
      break;
  }
}

// The form's version of Validate: it finishes only after the awaited backend check, so a caller
// that awaits it can then read the outcome.
Task<> InputFieldValidation::ValidateFirstForm() {
  const std::string text = Text();
  if (text.empty()) {
    Show(emptyErrorText, true);
    Show(alreadyExistsText, false);
    Show(errorText, false);
    Show(errorTextPassword, false);
    co_return;
  }
  Show(emptyErrorText, false);
  switch (myInputFieldType) {
    case InputFieldTypes::email:
      // The check goes out whatever the rule said: the backend knows the address or not.
      validate = ValidateEmail();
      co_await PostEmailCheck();
      break;
    case InputFieldTypes::password:
      validate = ValidatePassword();
      if (!validate)
        ShowErrorText();
      else
        Show(errorTextPassword, false);
      break;
    case InputFieldTypes::nickname:
      validate = ValidateNickname();
      // A nickname made only of white space is never sent. Otherwise the rule's result stands
      // until HandleNicknameCheck overwrites it with the backend's answer.
      if (!Trim(text).empty()) co_await PostNicknameCheck();
      break;
    case InputFieldTypes::phoneNumber:
    case InputFieldTypes::fullName:
      // These kinds need no backend, so the local check settles them.
      Validate();
      break;
    case InputFieldTypes::none:
      break;
  }
}

void InputFieldValidation::checkEmailExistence() {
  if (!Text().empty()) StartTask(PostEmailCheck());
}

void InputFieldValidation::checkNicknameExistence() {
  // Relies on validate from an earlier check, so a local check has to pass before this sends
  // anything.
  if (validate) StartTask(PostNicknameCheck());
}

// The code is optional: an empty field counts as valid without a request, and any other text is
// decided by HandleReferralCodeCheck.
void InputFieldValidation::CheckReferallCodeExistence() {
  if (Text().empty()) {
    validate = true;
    return;
  }
  StartTask(PostReferralCodeCheck());
}

Task<> InputFieldValidation::PostEmailCheck() {
  // The bare address goes out as the body, as typed but in lower case.
  co_await Api::Post(Address(endpoints::kCheckEmail), Lower(Text()),
                     [this](std::string answer, bool ok) { HandleEmailCheck(answer, ok); });
}

Task<> InputFieldValidation::PostNicknameCheck() {
  // The nickname goes out exactly as typed, unlike the e-mail, which is put in lower case first.
  co_await Api::Post(Address(endpoints::kCheckNickname), Text(),
                     [this](std::string answer) { HandleNicknameCheck(answer); });
}

Task<> InputFieldValidation::PostReferralCodeCheck() {
  co_await Api::Post(Address(endpoints::kCheckReferralCode), Text(),
                     [this](std::string answer) { HandleReferralCodeCheck(answer); });
}

// Picks the next screen from the answer: a failed or empty one opens sign-up, "invalid_account"
// leads to verification, and any other text is taken as the nickname of a registered player and
// shown on the second panel. The validate flag is not touched here.
void InputFieldValidation::HandleEmailCheck(const std::string& answer, bool succeeded) {
  log::Info("PostEmailCheck Response Json + " + answer);
  // Cleared first, so the flag speaks only for the latest check and not for an earlier address.
  sentToVerification_ = false;
  // A failed check is handled as an absent answer: the address counts as not registered.
  // Its text is an error page, never a nickname.
  if (!succeeded) log::Error("The e-mail check failed; the address is taken as not registered.");
  if (!succeeded || answer.empty()) {
    Show(signUpPanel, true);
  } else if (answer == "invalid_account") {
    // Uses the same lower-case form that was sent to the backend, so verification works on the
    // address that was checked.
    if (UiManager* ui = UiManager::instance) ui->OpenVerifyEmailContainer(Lower(Text()));
    if (myAuthManager) myAuthManager->VerifEmail();
    sentToVerification_ = true;
    log::Info("Invalid Account ");
  } else {
    SetShapedText(nicknameText.Get(), answer);
    Show(secondPanel, true);
    Show(firstPanel, false);
  }
}

// "true" means the nickname is taken, so it makes the field invalid. An answer other than "true"
// or "false" leaves both the message and validate as they were.
void InputFieldValidation::HandleNicknameCheck(const std::string& answer) {
  if (answer == "true") {
    Show(alreadyExistsText, true);
    validate = false;
  } else if (answer == "false") {
    Show(alreadyExistsText, false);
    validate = true;
  }
}

// Here "true" means the code exists and is good, the reverse of the nickname check. Any other
// answer, an empty one included, makes the field invalid.
void InputFieldValidation::HandleReferralCodeCheck(const std::string& answer) {
  if (answer == "true") {
    Show(errorText, false);
    validate = true;
  } else {
    Show(errorText, true);
    validate = false;
  }
}

// A password reports failure in its own slot; the other kinds use errorText, and the "already
// exists" message gives way to it.
void InputFieldValidation::ShowErrorText() {
  if (myInputFieldType == InputFieldTypes::password) {
    Show(errorTextPassword, true);
    Show(errorText, false);
  } else {
    Show(errorText, true);
    Show(alreadyExistsText, false);
  }
}

void InputFieldValidation::HideErrorText() {
  Show(errorText, false);
}

void InputFieldValidation::SetFieldInfo() {
  // Only a password field shows errorText here; on any other kind the call hides it.
  Show(errorText, myInputFieldType == InputFieldTypes::password);
}

void InputFieldValidation::OnValueChanged() {
  currentText = Text();
}

void InputFieldValidation::OnMobileInput() {
  currentText = Text();
}

void InputFieldValidation::OnEndEdit() {
  // Writes back the tracked text without raising a change event, then commits it: after "abc" is
  // committed, a dropped edit to "abcd" returns to "abc".
  if (inputField) inputField->SetTextWithoutNotify(currentText);
  previousText = currentText;
}

void InputFieldValidation::Update() {
#if defined(__ANDROID__)
  // The Android back key closes the keyboard: the edit is dropped, the last committed text
  // comes back.
  if (world().input().BackPressed() && inputField) {
    inputField->SetTextWithoutNotify(previousText);
    // currentText has to go back together with the field, or the next OnEndEdit would write the
    // dropped text in again.
    currentText = previousText;
  }
#endif
}

void InputFieldValidation::OnDisable() {
  // A password is wiped from the field and from both tracked copies; a copy left behind could be
  // written back by OnEndEdit or the back key.
  if (myInputFieldType == InputFieldTypes::password && inputField) {
    inputField->SetTextWithoutNotify("");
    currentText.clear();
    previousText.clear();
  }
  Show(errorText, false);
  Show(errorTextPassword, false);
  Show(emptyErrorText, false);
  Show(alreadyExistsText, false);
  // The field starts as not valid when it is shown again, so an earlier pass cannot count for a
  // new visit.
  validate = false;
}

}  // namespace kivo
