/*
 * Starts a separate server for each test and talks to it over real HTTP. Call makes one request on
 * its own connection and reduces the result to an Answer. SignIn, LastCode and NewPlayer combine
 * such requests into the steps tests need, so the server must be running before they are used.
 */
#include "tests/server/server_fixture.h"

#include <httplib.h>

namespace kivo::server::testing {

void ServerTest::SetUp() {
  Options options;
  options.seed = true;
  options.fastHash = true;
  options.threads = 16;
  // LastCode depends on this, as it reads codes from /dev/mailbox.
  options.dev = true;
  server = std::make_unique<Server>(options);
  std::string error;
  // A fatal failure here makes the test framework skip the test body.
  ASSERT_TRUE(server->Start(&error)) << error;
  base = server->BaseUrl();
}

void ServerTest::TearDown() {
  server.reset();
}

Answer ServerTest::Call(const std::string& method, const std::string& path, const std::string& body,
                        const std::string& bearer, const std::string& contentType,
                        const std::vector<std::pair<std::string, std::string>>& headers) {
  httplib::Client client("127.0.0.1", server->Port());
  client.set_read_timeout(10, 0);
  httplib::Headers h;
  if (!bearer.empty()) h.emplace("Authorization", "Bearer " + bearer);
  // Headers are added, not replaced. A Host given here takes the place of the one the client would
  // fill in.
  for (const auto& [k, v] : headers) h.emplace(k, v);
  // This empty result remains if the method is none of the four below, and the caller then gets a
  // default Answer.
  httplib::Result res{nullptr, httplib::Error::Unknown};
  if (method == "GET")
    res = client.Get(path, h);
  else if (method == "POST")
    res = client.Post(path, h, body, contentType);
  else if (method == "PUT")
    res = client.Put(path, h, body, contentType);
  else if (method == "DELETE")
    res = client.Delete(path, h);
  Answer a;
  if (!res) return a;
  a.status = res->status;
  a.body = res->body;
  a.location = res->get_header_value("Location");
  return a;
}

std::string ServerTest::SignIn(const std::string& email, const std::string& password) {
  Answer a = Post("/api/auth/authenticate/CLIENT",
                  nlohmann::json{{"email", email}, {"password", password}}.dump());
  // Does not stop the test; a failed sign-in returns an empty token.
  EXPECT_EQ(a.status, 200) << a.body;
  return a.Json().value("token", "");
}

std::string ServerTest::LastCode(const std::string& email) {
  auto mails = Get("/dev/mailbox?email=" + email).Json();
  // Takes the last mail listed, or an empty string if there is none.
  return mails.empty() ? std::string() : mails.back().value("code", "");
}

std::string ServerTest::NewPlayer(const std::string& email, const std::string& nickname,
                                  const std::string& referral) {
  nlohmann::json body = {{"email", email},          {"password", "secret123"},
                         {"nickName", nickname},    {"phoneNumber", ""},
                         {"fullName", nickname},    {"dateOfBirth", ""},
                         {"location", ""},          {"gender", ""},
                         {"referralCode", referral}};
  EXPECT_EQ(Post("/api/auth/clientRegister", body.dump()).status, 201);
  // The token from this answer authorises the verification that follows.
  std::string flow = Post("/api/verifyMail/sendResetCode", nlohmann::json{{"email", email}}.dump())
                         .Json()
                         .value("token", "");
  Answer v = Post("/api/verifyMail/verify",
                  nlohmann::json{{"email", email}, {"resetCode", LastCode(email)}}.dump(), flow);
  EXPECT_EQ(v.body, "Reset code verified");
  return SignIn(email, "secret123");
}

}  // namespace kivo::server::testing
