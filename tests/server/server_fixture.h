#pragma once
// An in-process server on port 0 with the seed content, and a small HTTP client for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/server.h"

namespace kivo::server::testing {

struct Answer {
  int status = 0;  // 0: no answer (transport failure)
  std::string body;
  std::string location;
  nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Answer Call(const std::string& method, const std::string& path, const std::string& body = {},
              const std::string& bearer = {}, const std::string& contentType = "application/json",
              const std::vector<std::pair<std::string, std::string>>& headers = {});
  Answer Get(const std::string& path, const std::string& bearer = {}) {
    return Call("GET", path, {}, bearer);
  }
  Answer Post(const std::string& path, const std::string& body, const std::string& bearer = {}) {
    return Call("POST", path, body, bearer);
  }
  Answer Put(const std::string& path, const std::string& body, const std::string& bearer = {}) {
    return Call("PUT", path, body, bearer);
  }
  // Signs in and returns the token (the seed password is "kivo1234").
  std::string SignIn(const std::string& email, const std::string& password = "kivo1234");
  // Signs up and verifies through the mailbox; returns the token.
  std::string NewPlayer(const std::string& email, const std::string& nickname,
                        const std::string& referral = {});
  std::string LastCode(const std::string& email);

  std::unique_ptr<Server> server;
  std::string base;
  static constexpr const char* kDemo = "demo@kivo.test";
  static constexpr const char* kDemoId = "000000000000000000000001";
};

}  // namespace kivo::server::testing
