#pragma once
// Shared set-up of the core tests: a headless world on a virtual clock, a scripted server on
// loopback, the run's settings and picture cache in the harness's data folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/settings.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::test {

class CoreTest : public ::testing::Test {
 protected:
  CoreTest();
  ~CoreTest() override;

  // Frames until every request in flight has been delivered or is held by the server.
  void Settle();

  // A small picture of W x H as PNG or JPEG bytes.
  static std::string PngPicture(int w = 4, int h = 2);
  static std::string JpegPicture();

  ScriptedServer server;
  Harness h;
  Settings saved;
};

}  // namespace kivo::test
