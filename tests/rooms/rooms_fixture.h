#pragma once
// A headless world talking to a scripted backend, with a signed-in player and the wallet.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::test {

class RoomsTest : public ::testing::Test {
 protected:
  RoomsTest();
  ~RoomsTest() override;
  // Loads a layout into the scene and fails the test when it does not load.
  Object* Layout(std::string_view json);

  ScriptedServer server;
  Harness h;
};

}  // namespace kivo::test
