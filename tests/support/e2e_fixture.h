#pragma once
// The frame of an end-to-end test: a temporary folder, kivo-server in development mode on a
// free port, data folders with a player signed in as the sign-in screen leaves them, and the
// app run headless on a driver script. Screenshots stay in the test's folder unless
// KIVO_SCREENSHOT_DIR names another one, which then outlives the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace kivo::test {

class AppEndToEnd : public ::testing::Test {
 protected:
  // PREFIX names the temporary folder; SERVERARGS go to kivo-server after its development ones.
  explicit AppEndToEnd(const std::string& prefix, const std::vector<std::string>& serverArgs = {});
  ~AppEndToEnd() override;

  // A data folder NAME with EMAIL signed in; the player's token is kept for Get().
  std::filesystem::path SignedInDataDir(const std::string& name,
                                        const std::string& email = "demo@kivo.test",
                                        const std::string& password = "kivo1234");

  // PATH on kivo-server with the last signed-in player's token: the parsed answer of a 200,
  // null otherwise.
  nlohmann::json Get(const std::string& path) const;

  // Runs the app headless at 450 x 800 on SCRIPT in LOCALE from SCENE against BASEURL (the
  // server's own when empty), with EXTRA arguments: its exit status, its output in OUTPUT.
  int RunApp(const std::filesystem::path& data, const std::string& locale,
             const std::string& script, std::string& output, const std::string& scene = "Main",
             const std::vector<std::string>& extra = {}, const std::string& baseUrl = {});

  // Where a screenshot called NAME goes.
  std::string Shot(const std::string& name) const;

  // The last part of a long output, for a failure message.
  static std::string Tail(const std::string& s, std::size_t keep = 4000);

  std::filesystem::path dir_, shots_;
  std::string url_, token_;
  std::unique_ptr<DevServer> server_;

 private:
  int runs_ = 0;
};

// The whole of a file, empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& p);

}  // namespace kivo::test
