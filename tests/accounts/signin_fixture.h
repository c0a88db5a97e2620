#pragma once
// Shared set-up of the sign-in tests: a headless world on a virtual clock over small test
// scenes ("Splash", "Auth", "Main"), a scripted server on loopback as the backend, and
// helpers that make the controls the components work on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/runtime/settings.h"
#include "engine/runtime/world.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo {
namespace ui {
class InputField;
class Button;
class Label;
}  // namespace ui
class UiManager;
}  // namespace kivo

namespace kivo::test {

class SigninTest : public ::testing::Test {
 protected:
  SigninTest();
  ~SigninTest() override;

  // Frames until every request in flight has been delivered or is held by the server.
  void Settle();

  ui::InputField* Field(const std::string& name, const std::string& text = {});
  ui::Button* MakeButton(const std::string& name);
  ui::Label* MakeLabel(const std::string& name);
  Object* Panel(const std::string& name, bool active = false);
  // The sign-in screen's manager with its error objects and verification panel.
  UiManager* MakeUiManager();

  ScriptedServer server;
  Harness h{KIVO_SIGNIN_TEST_ASSETS};
  Settings saved;
};

}  // namespace kivo::test
