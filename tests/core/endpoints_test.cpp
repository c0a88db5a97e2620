// The client's endpoint table against the development backend's routes: every fixed path
// the client calls is served with the method the table gives it.
#include "core/endpoints.h"

#include <regex>

#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

TEST_F(ServerTest, TheBackendServesEveryRowOfTheEndpointTable) {
  nlohmann::json routes = Get("/dev/routes").Json();
  ASSERT_TRUE(routes.is_array());
  for (const Endpoint* e : endpoints::kAll) {
    const std::string method = net::MethodName(e->method);
    const std::string path = std::string(e->path) + std::string(e->tail);
    // Rows that a suffix completes (a room id, a client id, a count, a language code).
    bool served = false;
    for (const char* suffix : {"", "x", "3", "EN"})
      for (const nlohmann::json& r : routes)
        served =
            served || (r["method"] == method &&
                       std::regex_match(path + suffix, std::regex(r["path"].get<std::string>())));
    EXPECT_TRUE(served) << method << " " << path;
  }
}

}  // namespace
}  // namespace kivo::server::testing
