// Route contracts: bearer checks, the 403 rule, body limits, malformed bodies and the shapes
// of the catalogue's answers.
#include <httplib.h>

#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

using nlohmann::json;

TEST_F(ServerTest, EveryBearerRouteRefusesAMissingOrWrongToken) {
  // The routes come from the running server's own table, so a new bearer route is covered here
  // without being added by hand.
  json routes = Get("/dev/routes").Json();
  ASSERT_GT(routes.size(), 60u);
  int checked = 0, guests = 0;
  for (const json& r : routes) {
    if (!r["bearer"].get<bool>()) continue;
    // A concrete path for the pattern: every capture becomes "x" (or "EN" for languages).
    std::string path = r["path"];
    // A numeric capture is filled with "3" and the others with "EN". The inner loop goes on until
    // the group no longer occurs in the path, which ends because neither filling contains a group.
    for (const char* group : {"([A-Za-z]{2})", "([^/]+)", "([^/]*)", "(.+)", "([0-9]+)"}) {
      for (size_t at; (at = path.find(group)) != std::string::npos;)
        path.replace(at, std::string(group).size(), std::string(group) == "([0-9]+)" ? "3" : "EN");
    }
    // A wrong token is refused even on the routes open to guests; on those, only a missing one is
    // let through.
    EXPECT_EQ(Call(r["method"], path, "{}", "not-a-token").status, 401)
        << r["method"] << " " << path;
    Answer missing = Call(r["method"], path, "{}");
    if (r["guests"].get<bool>()) {
      EXPECT_EQ(missing.status, 200) << r["method"] << " " << path;
      ++guests;
    } else {
      EXPECT_EQ(missing.status, 401) << r["method"] << " " << path;
    }
    ++checked;
  }
  // Keeps the test from passing with nothing checked, should the bearer flag vanish from the
  // table.
  EXPECT_GT(checked, 30);
  // An exact count, so opening one more route to guests fails here until the number is changed on
  // purpose.
  EXPECT_EQ(guests, 6);
}

TEST_F(ServerTest, AGuestBrowsesTheRoomsAndTakesPartInNone) {
  // The client sends "Bearer " followed by its stored token, empty for a guest.
  auto asGuest = [&](const std::string& path) {
    return Call("GET", path, {}, "", "application/json", {{"Authorization", "Bearer "}});
  };
  Answer rooms = asGuest("/app/room/new/EN?page=0&size=50");
  ASSERT_EQ(rooms.status, 200);
  EXPECT_GT(rooms.Json().size(), 10u);
  // The default is true, so a room without the member fails as well as one marked as played.
  EXPECT_FALSE(rooms.Json()[0].value("isPlayed", true));
  // A guest has no rooms in progress and gets an empty array, not an error.
  EXPECT_EQ(asGuest("/app/room/current/EN").Json(), json::array());
  EXPECT_GT(asGuest("/app/room/endless/FR").Json().size(), 0u);
  EXPECT_GT(asGuest("/app/room/expired/AR?page=0&size=5").Json().size(), 0u);
  EXPECT_EQ(asGuest("/app/ads/3").Json().size(), 3u);
  // Prize pictures carry their caption in the language asked for, each at its own address.
  std::vector<std::string> pictures;
  for (const char* lang : {"EN", "FR", "AR"}) {
    // Takes the first room whose picture is a prize picture; rooms with another kind of picture
    // are passed over, and an empty result fails below.
    std::string url;
    for (const json& room :
         asGuest(std::string("/app/room/new/") + lang + "?page=0&size=50").Json())
      if (url.empty() &&
          room["product"].value("itemImage", "").find("/media/prize_") != std::string::npos)
        url = room["product"]["itemImage"];
    ASSERT_FALSE(url.empty()) << lang;
    // The picture's address is absolute, so it is cut at "/media/" to get the path on this server.
    Answer png = asGuest(url.substr(url.find("/media/")));
    EXPECT_EQ(png.status, 200) << url;
    // A PNG file starts with one non-ASCII byte followed by the letters "PNG", hence the three
    // characters from index 1.
    EXPECT_EQ(png.body.substr(1, 3), "PNG") << url;
    // Compares with the pictures of the languages before this one, which covers each pair once all
    // three are done.
    for (const std::string& other : pictures) EXPECT_NE(url, other);
    pictures.push_back(url);
  }
  // Winners are public.
  Answer winners = asGuest("/app/winner/FR?page=0&size=5");
  ASSERT_EQ(winners.status, 200);
  EXPECT_FALSE(winners.Json().empty());
  EXPECT_FALSE(winners.Json()[0]["client"].value("score", "").empty());
}

TEST_F(ServerTest, AnotherClientsIdIsForbidden) {
  std::string token = SignIn(kDemo);
  // An id other than the one of the signed-in demo account.
  const std::string other = "000000000000000000000100";
  // The second case leaves the id out of the path altogether, and that is forbidden too.
  struct Case {
    const char* method;
    std::string path;
    const char* body;
  } cases[] = {
      {"PUT", "/app/client" + other, R"({"fee":1, "paymentType":"TICKET", "operation":"add"})"},
      {"PUT", "/app/client", R"({"fee":1, "paymentType":"TICKET", "operation":"add"})"},
      {"PUT", "/app/client/convert/" + other, R"({"ticketNumber":1,"kivoCoinNumber":10})"},
      {"PUT", "/app/client/profile/" + other, R"({"nickName":"hacker"})"},
      {"PUT", "/app/client/photo/" + other, R"({"photo":"x"})"},
      {"PUT", "/app/client/device-token/" + other, R"({"deviceToken":"abc"})"},
      {"PUT", "/app/minigame/refresh/" + other, "Kivo Wheel"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Call(c.method, c.path, c.body, token).status, 403) << c.path;
  // The same body with the client's own id is accepted, so the refusals above come from the id and
  // not from the token or the content.
  EXPECT_EQ(
      Put("/app/client/device-token/" + std::string(kDemoId), R"({"deviceToken":"abc"})", token)
          .body,
      "Device token saved");
}

TEST_F(ServerTest, MalformedAndOversizedBodies) {
  std::string token = SignIn(kDemo);
  // Besides broken JSON, the cases cover values that parse but do not fit: an array for an object,
  // text for a number, a negative score, a number for the details and an unknown payment type. The
  // bearer flag says which ones need the token, since without it those would stop at 401 and never
  // reach the body check.
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    bool bearer;
  } cases[] = {
      {"POST", "/api/auth/authenticate/CLIENT", "{not json", false},
      {"POST", "/api/auth/clientRegister", "[1,2]", false},
      {"POST", "/api/auth/refresh-token/CLIENT", "", false},
      {"PUT", "/app/client/currency",
       R"({"fee":"ten","paymentType":"KIVOCOIN","operation":"add","description":"x"})", true},
      {"PUT", "/app/room/update-score/r-001", R"({"details": {"score": -5, "currentLevel": 2}})",
       true},
      {"PUT", "/app/room/update-score/r-001", R"({"details": 3})", true},
      {"PUT", "/app/room/participate/r-001", R"({"paymentType":"GOLD"})", true},
      {"PUT", "/app/minigame", R"({"miniGameName":"Kivo Wheel","priceWon":"lots"})", true},
  };
  for (const Case& c : cases) {
    Answer a = Call(c.method, c.path, c.body, c.bearer ? token : "");
    EXPECT_EQ(a.status, 400) << c.path << " " << c.body;
    // Each refusal is itself JSON with a message, even when the request body was not JSON.
    EXPECT_TRUE(a.Json().contains("message")) << a.body;
  }
  // 1 << 20 is 1,048,576, so the body is ten bytes over one mebibyte.
  Answer big = Post("/api/auth/clientRegister", std::string((1 << 20) + 10, 'x'));
  EXPECT_EQ(big.status, 413);
  // The server must go on answering after it has turned the large body away.
  EXPECT_EQ(Get("/health").status, 200);
}

TEST_F(ServerTest, FixedAnswersWithoutToken) {
  EXPECT_EQ(Get("/app/version/android").body, "1.0.0.0");
  // Only the length is checked: 20 characters is what a date and time such as
  // "2030-01-31T23:30:05Z" takes.
  EXPECT_EQ(Get("/app/room/system_date").body.size(), 20u);
  EXPECT_TRUE(Get("/app/date/now").Json().is_string());
  EXPECT_EQ(Get("/health").Json()["status"], "ok");
  EXPECT_EQ(Get("/nowhere").status, 404);
  // The path exists but not for this method, which gives 405, where an unknown path gives 404.
  EXPECT_EQ(Call("DELETE", "/app/loading").status, 405);
}

TEST_F(ServerTest, LoadingAnswerListsEveryPictureAndEachIsServed) {
  json root = Get("/app/loading").Json();
  for (const char* key : {"avatarIcons", "games", "regularRooms", "endlessRooms", "themes", "ads"})
    ASSERT_FALSE(root[key].empty()) << key;
  // A set, because several rooms may share a picture; each address is then fetched once.
  std::set<std::string> urls;
  for (const char* key : {"avatarIcons", "themes", "ads"})
    for (const auto& u : root[key]) urls.insert(u);
  for (const auto& g : root["games"])
    for (const auto& u : g["images"]) urls.insert(u);
  int withBonus = 0, withBillboards = 0;
  for (const char* key : {"regularRooms", "endlessRooms"}) {
    for (const auto& r : root[key]) {
      urls.insert(r["product"].get<std::string>());
      urls.insert(r["partner"].get<std::string>());
      // The details are optional; the product and partner pictures are collected before this
      // check, so a room without details still adds those two.
      if (!r.contains("details")) continue;
      if (r["details"].contains("bonusLevel")) {
        ++withBonus;
        urls.insert(r["details"]["bonusLevel"].get<std::string>());
      }
      // Only slots holding a filled list count as billboards, and the first picture of each is
      // taken. The bonus level is a plain text, so it is not counted a second time. The comma
      // makes the count and the insert one statement under the if.
      for (const auto& [slot, list] : r["details"].items())
        if (list.is_array() && !list.empty())
          ++withBillboards, urls.insert(list[0].get<std::string>());
    }
  }
  EXPECT_GT(withBonus, 10);
  EXPECT_GT(withBillboards, 10);
  // Cache names are the last path part without extension: they must not collide.
  std::set<std::string> names;
  // Two addresses with the same last part would fall together here and make this set smaller than
  // the set of addresses.
  for (const std::string& u : urls) names.insert(u.substr(u.rfind('/') + 1));
  EXPECT_EQ(names.size(), urls.size());
  for (const std::string& u : urls) {
    // The addresses start with the server's base, which is cut off because Get takes a path.
    Answer a = Get(u.substr(base.size()));
    ASSERT_EQ(a.status, 200) << u;
    ASSERT_EQ(a.body.substr(1, 3), "PNG") << u;
  }
}

TEST_F(ServerTest, ListsPageAndSpeakThreeLanguages) {
  std::string token = SignIn(kDemo);
  json page0 = Get("/app/room/new/EN?page=0&size=50", token).Json();
  json page1 = Get("/app/room/new/EN?page=1&size=50", token).Json();
  // A full first page of 50 and at least 10 on the second mean that 60 or more new rooms are
  // needed in the data.
  ASSERT_EQ(page0.size(), 50u);
  ASSERT_GE(page1.size(), 10u);
  EXPECT_NE(page0[0]["id"], page1[0]["id"]);
  const json& room = page0[0];
  for (const char* key : {"id", "registerFeeCoin", "registerFeeTicket", "finishDate", "product",
                          "gameName", "partnerLogo", "partnerLink", "partnerId", "isPlayed"})
    EXPECT_TRUE(room.contains(key)) << key;
  EXPECT_GT(room["registerFeeCoin"].get<int>(), 0);

  json en = Get("/app/game/EN").Json(), fr = Get("/app/game/FR").Json(),
       ar = Get("/app/game/AR").Json();
  ASSERT_EQ(en.size(), 3u);
  EXPECT_EQ(en[0]["nameGame"], "Brainko");
  // Neighbouring languages are compared, which shows that the description is translated and not
  // repeated from English.
  EXPECT_NE(en[0]["description"], fr[0]["description"]);
  EXPECT_NE(fr[0]["description"], ar[0]["description"]);

  json current = Get("/app/room/current/FR", token).Json();
  ASSERT_EQ(current.size(), 3u);
  EXPECT_TRUE(current[0]["scoreData"].contains("currentLevel"));
  EXPECT_TRUE(current[0]["isPlayed"].get<bool>());
  json endless = Get("/app/room/endless/AR", token).Json();
  ASSERT_EQ(endless.size(), 3u);
  // Endless rooms cost no coins, whereas the first new room above must have a fee greater than
  // zero.
  EXPECT_EQ(endless[0]["registerFeeCoin"], 0);
  EXPECT_FALSE(endless[0]["slogan"].get<std::string>().empty());
  json closed = Get("/app/room/expired/EN?page=0&size=5", token).Json();
  ASSERT_EQ(closed.size(), 5u);
  EXPECT_FALSE(closed[0]["listParticipant"].empty());
  // With five per page, page 3 starts at index 15. That is past the end of the list and gives an
  // empty array, not an error.
  EXPECT_EQ(Get("/app/room/expired/EN?page=3&size=5", token).Json().size(), 0u);

  json winners = Get("/app/winner/EN?page=0&size=50", token).Json();
  ASSERT_FALSE(winners.empty());
  EXPECT_TRUE(winners[0]["product"].contains("productName"));
  EXPECT_TRUE(winners[0]["client"].contains("nickname"));
  // The winners list is open to guests, so a winner's address must not appear in it.
  EXPECT_FALSE(winners[0]["client"].contains("email"));
}

TEST_F(ServerTest, QuizSetsInThreeLanguagesAndForPartners) {
  std::string token = SignIn(kDemo);
  for (const char* lang : {"EN", "FR", "AR"}) {
    json data = Get(std::string("/app/quiz/") + lang + "/11", token).Json()["data"];
    ASSERT_EQ(data.size(), 11u) << lang;
    for (const json& q : data) {
      ASSERT_EQ(q["answers"].size(), 4u);
      int rights = 0;
      // Adds one for each answer equal to the right one. A sum of 1 therefore rules out both a
      // missing right answer and the same answer listed twice.
      for (const auto& a : q["answers"]) rights += a == q["rightAnswer"];
      EXPECT_EQ(rights, 1);
    }
    // Each of the seven levels needs at least 11 questions in each language; asking for 20 shows
    // how many there are up to that number.
    for (int level = 1; level <= 7; ++level)
      EXPECT_GE(Get(std::string("/app/quiz/") + lang + "/20?level=" + std::to_string(level), token)
                    .Json()["data"]
                    .size(),
                11u);
  }
  EXPECT_EQ(Get("/app/quiz/p-medina/11", token).Json()["data"].size(), 11u);
  // A set of zero questions is refused as a bad request, not answered with an empty list.
  EXPECT_EQ(Get("/app/quiz/EN/0", token).status, 400);
  // A partner's set comes in the language the request asks for, English otherwise; some
  // questions carry a picture that the backend serves.
  json french = Call("GET", "/app/quiz/p-medina/12", {}, token, "application/json",
                     {{"Accept-Language", "FR"}})
                    .Json()["data"];
  // The same partner and count without the language header, so a different first question can only
  // be put down to the header or its absence.
  json english = Get("/app/quiz/p-medina/12", token).Json()["data"];
  ASSERT_EQ(french.size(), 12u);
  ASSERT_EQ(english.size(), 12u);
  EXPECT_NE(french[0]["question"], english[0]["question"]);
  int pictures = 0;
  for (const json& q : french) {
    // The member may hold something other than text, as not each question has a picture; those are
    // skipped.
    if (!q["questionsImageURL"].is_string()) continue;
    ++pictures;
    std::string url = q["questionsImageURL"];
    EXPECT_EQ(Get(url.substr(url.find("/media/")), token).status, 200) << url;
  }
  // Without this, the loop would also pass if no question had a picture at all.
  EXPECT_GT(pictures, 0);
}

}  // namespace
}  // namespace kivo::server::testing
