/*
 * Prepares the settings, backend address and "Auth" scene for a sign-in test and undoes the
 * process-wide parts afterwards. Tests create controls through the helpers and use Pump to run
 * frames until a condition holds, or Settle to let the requests in flight finish. Simulated time
 * moves by the step given to Pump, while its limit is measured in real time.
 */
#include "tests/accounts_signin/signin_fixture.h"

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

SigninTest::SigninTest() : saved(Settings::Current()) {
  Settings::Install(Settings());
  Constants::ip = server.BaseUrl();
  h.LoadScene("Auth");
}

SigninTest::~SigninTest() {
  Settings::Install(saved);
  Constants::ip.clear();
}

// Steps a frame before testing the condition, so work queued by the caller gets a chance to run
// first. The pause after a miss leaves room for network activity instead of spinning.
bool SigninTest::Pump(const std::function<bool()>& cond, double realSeconds, double dt) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  auto& http = net::HttpClient::For(h.world());
  while (std::chrono::steady_clock::now() < end) {
    h.Step(dt);
    if (cond()) return true;
    http.WaitForActivity(2);
  }
  // Tests once more after the limit, since the last wait may have fulfilled the condition. With a
  // limit of zero no frame runs and this is the sole test.
  return cond();
}

void SigninTest::Settle() {
  auto& http = net::HttpClient::For(h.world());
  // The result is not used: after one real second the wait ends even if a request is still open.
  Pump([&] { return http.InFlight() == 0; }, 1);
  h.Step();
}

ui::InputField* SigninTest::Field(const std::string& name, const std::string& text) {
  Object* o = h.world().CreateObject(name);
  o->AddComponent<ui::Image>();
  auto* field = o->AddComponent<ui::InputField>();
  // Sets the starting text without a change event, so listeners do not react to set-up.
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
