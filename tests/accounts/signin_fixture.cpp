/*
 * Puts a test into a known state and takes it down again. Construction saves the process-wide
 * settings, installs default ones, points the backend address at the scripted server and loads the
 * "Auth" scene; destruction restores the settings and clears the address. Tests then build
 * controls with the helpers, trigger requests and call Settle before they check results.
 */
#include "tests/accounts/signin_fixture.h"

#include <chrono>

#include "core/constants.h"
#include "core/ui_manager.h"
#include "engine/net/http_client.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"

namespace kivo::test {

// The initializer copies the current settings before the body replaces them, so the destructor can
// put back what was there before the test.
SigninTest::SigninTest() : saved(Settings::Current()) {
  Settings::Install(Settings());
  Constants::ip = server.BaseUrl();
  h.LoadScene("Auth");
}

SigninTest::~SigninTest() {
  Settings::Install(saved);
  Constants::ip.clear();
}

void SigninTest::Settle() {
  auto& http = net::HttpClient::For(h.world());
  // Held requests stay in flight, so the target is the held count, not zero. With one answer held,
  // one request in flight already counts as settled.
  h.WaitFor([&] { return http.InFlight() <= server.HeldCount(); });
  h.Step();
}

ui::InputField* SigninTest::Field(const std::string& name, const std::string& text) {
  Object* o = h.world().CreateObject(name);
  o->AddComponent<ui::Image>();
  auto* field = o->AddComponent<ui::InputField>();
  field->SetTextWithoutNotify(text);
  return field;
}

ui::Button* SigninTest::MakeButton(const std::string& name) {
  return h.world().CreateObject(name)->AddComponent<ui::Button>();
}

ui::Label* SigninTest::MakeLabel(const std::string& name) {
  return h.world().CreateObject(name)->AddComponent<ui::Label>();
}

Object* SigninTest::Panel(const std::string& name, bool active) {
  Object* o = h.world().CreateObject(name);
  o->SetActive(active);
  return o;
}

UiManager* SigninTest::MakeUiManager() {
  auto* ui = h.world().CreateObject("UiManager")->AddComponent<UiManager>();
  ui->textErrorMessage.Reset(Panel("LoginError"));
  ui->errorIcon.Reset(Panel("LoginErrorIcon"));
  ui->invalidCodeVerifText.Reset(Panel("InvalidCode"));
  ui->verifEmailContainer.Reset(Panel("VerifyEmail"));
  ui->verifEmailContainerMailText.Reset(MakeLabel("VerifyEmailAddress"));
  return ui;
}

}  // namespace kivo::test
