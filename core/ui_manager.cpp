/*
 * Runs the sign-in screen by switching panels on and off in answer to its buttons, with timed
 * messages run as tasks. The role of single manager passes on in Awake, where a manager whose
 * screen has closed is replaced by the new one. The local store carries a sign-up request from one
 * screen to the next: SetSignupBool marks it, Start finds it and ShowSignUp clears it. Sign-in
 * errors and notices share one task handle, so a new message takes over from the one showing.
 */
#include "core/ui_manager.h"

#include "core/settings_keys.h"
#include "core/store_keys.h"
#include "core/swipe_controller_on_boarding.h"
#include "engine/platform/platform.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/settings.h"
#include "engine/store/local_store.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(UiManager)

namespace {

constexpr Color kErrorRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// A field in error wears the error variant of its picture ("x_error.png" beside "x.png"): a
// thick border and a faint fill, so the red tint gives a red frame around readable text
// instead of a solid red block. A field whose picture has no variant is tinted as it is.
void Paint(const Ref<ui::InputField>& field, const Color& color) {
  if (!field) return;
  auto* background = field->object().GetComponent<ui::Image>();
  if (!background) return;
  background->color = color;
  constexpr std::string_view kVariant = "_error.png";
  const std::string& path = background->sprite.path;
  bool wearsVariant = path.ends_with(kVariant);
  // Only the exact red of kErrorRed counts as an error, and alpha is not compared; every other
  // colour asks for the plain picture.
  bool error = color.r == kErrorRed.r && color.g == kErrorRed.g && color.b == kErrorRed.b;
  if (error == wearsVariant || path.size() < 4 || !path.ends_with(".png")) return;
  // Works both ways: "field.png" loses 4 characters and becomes "field_error.png", which loses 10
  // and becomes "field.png" again.
  std::string other = wearsVariant ? path.substr(0, path.size() - kVariant.size()) + ".png"
                                   : path.substr(0, path.size() - 4) + std::string(kVariant);
  // A picture that does not load leaves the present one in place with its new tint. The name had
  // to be built first, since path refers into the sprite replaced here.
  if (SpriteRef picture = SpriteRef::Load(other)) background->sprite = std::move(picture);
}

}  // namespace

std::string UiManager::DidLoadLayout() {
  if (index < 0) return "index must not be negative";
  return {};
}

// True only if at least one of the six references looked at was given a path and none of them
// resolves any more. A manager laid out without them is therefore not taken for gone and keeps its
// role in Awake.
bool UiManager::ScreenGone() const {
  bool given = false, anyLive = false;
  auto look = [&](const auto& r) {
    given = given || !r.Path().empty();
    anyLive = anyLive || static_cast<bool>(r);
  };
  for (const Ref<Object>* r :
       {&onBoardingContainer, &loginContainer, &signupContainer, &verifEmailContainer})
    look(*r);
  look(emailInputField);
  look(passwordInputField);
  return given && !anyLive;
}

void UiManager::Awake() {
  // A manager whose screen has closed hands the role to the one that comes with the screen
  // opened again; otherwise the new screen's controls would be bound to a removed copy.
  if (instance && instance != this && instance->ScreenGone()) {
    // The role is freed before ClaimInstance runs below, and the old manager's timed messages are
    // stopped before its object is removed.
    UiManager* old = instance;
    instance = nullptr;
    old->StopAllTasks();
    world().Destroy(&old->object());
  }
  ClaimInstance();
}

void UiManager::Start() {
  // A copy without the role must not go on: ShowSignUp would clear the stored request before the
  // real manager had acted on it.
  if (instance != this) return;
  LocalStore* store = LocalStore::Current();
  if (store && store->GetInt(keys::kGuestSignup) != 0) ShowSignUp();
}

void UiManager::GetStarted() {
  Show(loginContainer, true);
  Show(onBoardingContainer, false);
  if (LocalStore* store = LocalStore::Current()) store->SetInt(keys::kFirstTimeUser, 1);
}

void UiManager::NextBoard() {
  if (mySwipeControllerOnBoarding) mySwipeControllerOnBoarding->ShowNextPage();
}

// Takes the introduction back to its first page. The old marker and picture are hidden before the
// index is reset, since that index finds them: from page 2, entry 2 goes off, then entry 0 comes
// on. On page 0 the same order leaves entry 0 visible.
void UiManager::Repeat() {
  // Gives null for an index outside the list, so a list shorter than the number of pages is
  // skipped instead of read past its end.
  auto at = [](const std::vector<Ref<Object>>& list, int i) -> const Ref<Object>* {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
  };
  SwipeControllerOnBoarding* swipe = mySwipeControllerOnBoarding.Get();
  // The swipe controller's position goes before this manager's own index, which counts only when
  // there is no controller.
  int current = swipe ? swipe->currentIndex : index;
  if (swipe)
    if (auto* marker = at(swipe->dots, current)) Show(*marker, false);
  if (auto* picture = at(onBoardingImages, current)) Show(*picture, false);
  index = 0;
  if (swipe) swipe->currentIndex = 0;
  if (auto* picture = at(onBoardingImages, 0)) Show(*picture, true);
  if (swipe)
    if (auto* marker = at(swipe->dots, 0)) Show(*marker, true);
  HideButtons(false);
}

void UiManager::HideButtons(bool hide) {
  for (auto& b : buttonsToHide) Show(b, !hide);
}

void UiManager::ShowSignUp() {
  Show(signupContainer, true);
  if (LocalStore* store = LocalStore::Current()) store->SetInt(keys::kGuestSignup, 0);
}

void UiManager::SetSignupBool(bool value) {
  // False leaves an earlier mark standing; only ShowSignUp takes it away.
  if (!value) return;
  if (LocalStore* store = LocalStore::Current()) store->SetInt(keys::kGuestSignup, 1);
}

void UiManager::Signup() {
  Show(signupContainer2, false);
  Show(signupContainer3, true);
}

void UiManager::SetSignupProgress(Object* current, Object* next) {
  // Hiding comes first, so passing the same object twice leaves it visible.
  if (current) current->SetActive(false);
  if (next) next->SetActive(true);
}

void UiManager::OpenVerifyEmailContainer(std::string email) {
  Show(verifEmailContainer, true);
  if (verifEmailContainerMailText) verifEmailContainerMailText->SetText(std::move(email));
}

void UiManager::ShowFeedbackInvalidCode() {
  // Without this stop, the task of an earlier wrong code would hide the text before the new 5 s
  // were over.
  StopTask(invalidCodeTask_);
  invalidCodeTask_ = StartTask(InvalidCodeFeedback());
}

Task<> UiManager::InvalidCodeFeedback() {
  Show(invalidCodeVerifText, true);
  co_await WaitSeconds{kInvalidCodeSeconds};
  Show(invalidCodeVerifText, false);
}

void UiManager::SetLoginErrorMessage() {
  // A second error restarts the 4 s rather than cutting the new one short.
  StopTask(loginErrorTask_);
  loginErrorTask_ = StartTask(LoginError());
}

void UiManager::ShowLoginNotice() {
  StopTask(loginErrorTask_);
  loginErrorTask_ = StartTask(LoginError(false));
}

Task<> UiManager::ShowForAWhile(Ref<Object> notice) {
  // The coroutine holds its own copy of the reference, so the object to hide is still known after
  // the wait.
  Show(notice, true);
  co_await WaitSeconds{kLoginErrorSeconds};
  Show(notice, false);
}

Task<> UiManager::LoginError(bool paintFields) {
  if (paintFields) {
    Paint(emailInputField, kErrorRed);
    Paint(passwordInputField, kErrorRed);
  }
  Show(errorIcon, true);
  Show(textErrorMessage, true);
  co_await WaitSeconds{kLoginErrorSeconds};
  // Painted white after a notice too, because the notice may have stopped an error task before it
  // could take the red off.
  Paint(emailInputField, kWhite);
  Paint(passwordInputField, kWhite);
  Show(errorIcon, false);
  Show(textErrorMessage, false);
}

void UiManager::ResetInputFieldsColor() {
  // Only the colour goes back at once; a running error task keeps its icon and text until its time
  // is up.
  Paint(emailInputField, kWhite);
  Paint(passwordInputField, kWhite);
}

void UiManager::ShowPassword(bool show, ui::InputField* field) {
  if (!field) return;
  field->SetContentType(show ? ui::InputField::ContentType::Standard
                             : ui::InputField::ContentType::Password);
}

void UiManager::SaveEmail() {
  if (forgotEmailInputField && emailText) emailText->SetText(forgotEmailInputField->text());
}

void UiManager::goToTermsAndConditions() {
  auto url = Settings::Current().Get(settings::kTermsUrl);
  if (!url || url->empty()) {
    log::Warning("No terms-and-conditions page is set (setting \"termsUrl\").");
    StartTask(ShowForAWhile(termsErrorText));
    return;
  }
  if (!Platform::browser().Open(*url)) {
    log::Warning("The terms-and-conditions page could not be opened in a browser.");
    StartTask(ShowForAWhile(termsErrorText));
  }
}

}  // namespace kivo
