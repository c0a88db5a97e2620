#pragma once
// The sign-in screen's manager, one for the whole run: switches between the introduction,
// the sign-in form, the three sign-up steps, the e-mail verification panel and the password
// recovery pages, and shows the sign-in and code errors.
//
// Layout (on a root object of its own, since the manager outlives its screen): the panels
// and fields named below as references, and buttons bound to "GetStarted", "NextBoard",
// "Repeat", "ShowSignUp", "SetSignupBool", "Signup", "SaveEmail", "goToTermsAndConditions"...
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace ui {
class InputField;
class Label;
}  // namespace ui

class SwipeControllerOnBoarding;

class UiManager : public Component, public SingleInstance<UiManager> {
  KIVO_COMPONENT(UiManager)
 public:
  static constexpr double kLoginErrorSeconds = 4;
  static constexpr double kInvalidCodeSeconds = 5;

  Ref<Object> onBoardingContainer;
  Ref<Object> loginContainer;
  Ref<Object> signupContainer;
  Ref<Object> signupContainer1;
  Ref<Object> signupContainer2;
  Ref<Object> signupContainer3;
  Ref<Object> returnBtnSignupContainer2;
  Ref<Object> verifEmailContainer;
  Ref<ui::Label> verifEmailContainerMailText;
  Ref<ui::InputField> emailInputField;
  Ref<ui::InputField> passwordInputField;
  Ref<Object> textErrorMessage;
  Ref<Object> errorIcon;
  Ref<Object> invalidCodeVerifText;
  Ref<ui::InputField> forgotEmailInputField;
  Ref<ui::Label> emailText;
  Ref<SwipeControllerOnBoarding> mySwipeControllerOnBoarding;
  std::vector<Ref<Object>> onBoardingImages;
  std::vector<Ref<Object>> buttonsToHide;
  int index = 0;
  std::vector<Ref<Object>> feedbacks;
  // Says that the terms page could not be opened.
  Ref<Object> termsErrorText;

  template <class V>
  void Fields(V& v) {
    v.Field("onBoardingContainer", onBoardingContainer);
    v.Field("loginContainer", loginContainer);
    v.Field("signupContainer", signupContainer);
    v.Field("signupContainer1", signupContainer1);
    v.Field("signupContainer2", signupContainer2);
    v.Field("signupContainer3", signupContainer3);
    v.Field("returnBtnSignupContainer2", returnBtnSignupContainer2);
    v.Field("verifEmailContainer", verifEmailContainer);
    v.Field("verifEmailContainerMailText", verifEmailContainerMailText);
    v.Field("emailInputField", emailInputField);
    v.Field("passwordInputField", passwordInputField);
    v.Field("textErrorMessage", textErrorMessage);
    v.Field("errorIcon", errorIcon);
    v.Field("invalidCodeVerifText", invalidCodeVerifText);
    v.Field("forgotEmailInputField", forgotEmailInputField);
    v.Field("emailText", emailText);
    v.Field("mySwipeControllerOnBoarding", mySwipeControllerOnBoarding);
    v.Field("onBoardingImages", onBoardingImages);
    v.Field("buttonsToHide", buttonsToHide);
    v.Field("index", index);
    v.Field("feedbacks", feedbacks);
    v.Field("termsErrorText", termsErrorText);
    v.Op("GetStarted", &UiManager::GetStarted);
    v.Op("NextBoard", &UiManager::NextBoard);
    v.Op("Repeat", &UiManager::Repeat);
    v.Op("HideButtons", &UiManager::HideButtons);
    v.Op("ShowSignUp", &UiManager::ShowSignUp);
    v.Op("SetSignupBool", &UiManager::SetSignupBool);
    v.Op("Signup", &UiManager::Signup);
    v.Op("OpenVerifyEmailContainer", &UiManager::OpenVerifyEmailContainer);
    v.Op("ShowFeedbackInvalidCode", &UiManager::ShowFeedbackInvalidCode);
    v.Op("SetLoginErrorMessage", &UiManager::SetLoginErrorMessage);
    v.Op("ResetInputFieldsColor", &UiManager::ResetInputFieldsColor);
    v.Op("SaveEmail", &UiManager::SaveEmail);
    v.Op("goToTermsAndConditions", &UiManager::goToTermsAndConditions);
    v.Op("HideAllFeedbacks", &UiManager::HideAllFeedbacks);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Start() override;

  void GetStarted();
  void NextBoard();
  void Repeat();
  void HideButtons(bool hide);
  void ShowSignUp();
  void SetSignupBool(bool value);
  void Signup();
  void SetSignupProgress(Object* current, Object* next);
  void OpenVerifyEmailContainer(std::string email);
  void ShowFeedbackInvalidCode();
  void SetLoginErrorMessage();
  // The same message slot for a notice that is not about the typed e-mail or password (a
  // Google sign-in that could not start): the fields keep their colour.
  void ShowLoginNotice();
  void ResetInputFieldsColor();
  void ShowPassword(bool show, ui::InputField* field);
  void SaveEmail();
  void goToTermsAndConditions();
  void HideAllFeedbacks() {}

  // The screen this manager was laid out for has closed: none of its references lives.
  bool ScreenGone() const;

 private:
  Task<> LoginError(bool paintFields = true);
  Task<> ShowForAWhile(Ref<Object> notice);
  Task<> InvalidCodeFeedback();
  TaskHandle loginErrorTask_;
  TaskHandle invalidCodeTask_;
};

}  // namespace kivo
