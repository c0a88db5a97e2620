// The profile against kivo-server and its seed, driven like a player in English, French and
// Arabic: an avatar is picked, the profile completed through the editor's fields and lists,
// and the gift claimed once. Screenshots of the view and the editor are left in the test's
// folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

class ProfileEndToEnd : public AppEndToEnd {
 protected:
  ProfileEndToEnd() : AppEndToEnd("profile") {}
};

struct Language {
  std::string code, email, month, location, progress;
};

std::string Script(const Language& l, const std::string& shot) {
  std::string s;
  auto line = [&](const std::string& text) { s += text + "\n"; };
  line("wait-until-visible Canvas/Summary 15");
  line("wait 2");
  line("screenshot " + shot + "_view.png");
  // The first avatar: the screen is drawn again with it once the backend took it.
  line("tap Canvas/View/Edit");
  line("wait-until-visible Canvas/Editor/Avatars/Content/AvatarIcon 15");
  line("wait 1");
  line("tap Canvas/Editor/Avatars/Content/AvatarIcon");
  line("wait 3");
  line("expect-hidden Canvas/Editor");
  line("tap Canvas/View/Edit");
  line("wait 1");
  line("type Canvas/Editor/FullName Kivo Player");
  line("type Canvas/Editor/Phone 21234567");
  line("tap Canvas/Editor/Gender/Male");
  line("choose Canvas/Editor/Date/Year 1999");
  line("choose Canvas/Editor/Date/Month " + l.month);
  line("choose Canvas/Editor/Date/Day 10");
  line("choose Canvas/Editor/Location " + l.location);
  line("wait 0.5");
  line("screenshot " + shot + "_editor.png");
  line("tap Canvas/Editor/Save");
  line("wait-until-visible Canvas/View 10");
  line("wait 1");
  line("expect-text Canvas/Summary/Progress " + l.progress);
  line("expect-visible Canvas/Gift/Claim");
  line("tap Canvas/Gift/Claim");
  line("tap Canvas/Gift/Claim");
  line("wait 3");
  line("expect-hidden Canvas/Gift/Claim");
  line("screenshot " + shot + "_complete.png");
  return s;
}

TEST_F(ProfileEndToEnd, APlayerPicksAnAvatarCompletesTheProfileAndClaimsTheGiftOnce) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  const Language languages[] = {
      {"EN", "demo@kivo.test", "February", "Tunis", "6 / 6"},
      {"FR", "lina_t@players.kivo.test", "Février", "Tunis", "6 / 6"},
      {"AR", "skander@players.kivo.test", "يﺮﻔﻴﻓ", "ﺲﻧﻮﺗ", "6 / 6"},
  };
  for (const Language& l : languages) {
    SCOPED_TRACE(l.code);
    fs::path data = SignedInDataDir("data-" + l.code, l.email);
    const nlohmann::json before = Get("/app/client");
    ASSERT_TRUE(before.is_object());
    const nlohmann::json avatars = Get("/app/avatar");
    ASSERT_TRUE(avatars.is_array() && !avatars.empty());
    std::string output;
    EXPECT_EQ(RunApp(data, l.code, Script(l, (shots_ / ("profile_" + l.code)).string()), output,
                     "Profile"),
              0)
        << Tail(output);
    const nlohmann::json after = Get("/app/client");
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["photo"], avatars[0]["avatarLink"]);
    EXPECT_EQ(after["dateOfBirth"], "1999-02-10");
    EXPECT_EQ(after["location"], "Tunis");
    EXPECT_EQ(after["gender"], "male");
    EXPECT_EQ(after["profileGiftClaimed"], "true");
    // Credited once, whatever the double tap and the journal entry that echoes it.
    EXPECT_EQ(after["balancePoint"].get<int>(), before["balancePoint"].get<int>() + 200);
    for (const char* shot : {"view", "editor", "complete"})
      EXPECT_TRUE(fs::exists(shots_ / ("profile_" + l.code + "_" + shot + ".png"))) << shot;
  }
}

}  // namespace
}  // namespace kivo::test
