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
  // Steps frames until COND holds. The bound is virtual time: frames run faster than real
  // time, and answers take real time.
  bool Until(const std::function<bool()>& cond, double maxSeconds = 120) {
    return h.RunUntil(cond, maxSeconds);
  }
  // Loads a layout into the scene and fails the test when it does not load.
  Object* Layout(std::string_view json);

  ScriptedServer server;
  Harness h;
};

}  // namespace kivo::test
