// The profile screen against a scripted backend: dates composed from the three lists, the
// update that stores only what the backend took, the gift claimed once, the avatar choice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/date_dropdown_controller.h"
#include "accounts/icon_spawner.h"
#include "accounts/profile_data_setter.h"
#include "core/api.h"
#include "core/constants.h"
#include "core/request_guard.h"
#include "core/store_keys.h"
#include "engine/net/http_client.h"
#include "engine/text/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"
#include "tests/support/harness.h"
#include "tests/support/scripted_server.h"

namespace kivo::test {
namespace {

using Dates = DateDropdownController;

// ComposeDate has three outcomes: a year-month-day string, nullopt for a day that the month does
// not have, and an empty string while a part is still on the empty option. 1900 shows the century
// rule: divisible by 100 but not by 400, so its February ends on the 28th.
TEST(ProfileDates, TheThreeListsComposeARealDayOrNothing) {
  struct Case {
    std::string year, month, day;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      {"2000", "February", "29", "2000-02-29"},  // divisible by 400
      {"2004", "Février", "29", "2004-02-29"},
      {"1999", "February", "29", std::nullopt},
      {"1900", "February", "29", std::nullopt},  // divisible by 100
      {"1990", "April", "31", std::nullopt},
      {"1990", "ﺮﺒﻤﺴﻳد", "31", "1990-12-31"},  // the Arabic name as the list shows it
      {"1990", "march", "01", "1990-03-01"},   // names compare in any case
      {"", "March", "01", ""},                 // a part left on the empty option
      {"1990", "", "", ""},
      {"1990", "May", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Dates::ComposeDate(c.year, c.month, c.day), c.date)
        << c.year << " " << c.month << " " << c.day;
  // The empty year counts as leap, so a day list without a year offers the 29th.
  EXPECT_EQ(Dates::DaysOf(2, 0), 29);
  EXPECT_EQ(Dates::DaysOf(2, 2001), 28);
  // Months count from 1, so 0 is free to mean an unknown name.
  EXPECT_EQ(Dates::MonthNameToNumber("Smarch"), 0);
  EXPECT_EQ(Dates::MonthNameIn(8, "FR"), "Août");
}

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() {
    // These are statics that outlive a test. The address has to point at this test's server before
    // the scene opens, and a put flag or a balance left by an earlier test would change what this
    // one sees.
    Constants::ip = server.BaseUrl();
    Api::isPutRunning = false;
    MoneyManager::ResetRunState();
    text::Localization::Shared().SelectLocale("EN");
    // Open() waits for these 100 coins, and the gift test counts up from them.
    server.On("GET", "/app/client", {.body = R"({"balancePoint": 100, "balanceTicket": 4})"});
    server.On("GET", "/app/client/profileGift", {.body = "false", .contentType = "text/plain"});
    // The avatar links are put together at run time because they must point at this server's own
    // address.
    server.On(
        "GET", "/app/avatar",
        {.body = R"([{"id": "1", "avatarLink": ")" + server.Url("/media/a1.png") +
                 R"("}, {"id": "2", "avatarLink": ")" + server.Url("/media/a2.png") + R"("}])"});
    // Stored before the scene loads, so the screen finds a signed-in player with a full profile
    // and an unclaimed gift.
    Seed({{keys::kClientId, "c42"},
          {keys::kToken, "kv1_test"},
          {keys::kEmail, "amira@kivo.tn"},
          {keys::kNickname, "amira"},
          {keys::kFullName, "Amira Ben Salah"},
          {keys::kPhoneNumber, "21234567"},
          {keys::kGender, "female"},
          {keys::kLocation, "Tunis"},
          {keys::kDateOfBirth, "1905-03-10"},  // a year the list does not offer
          {keys::kGiftClaimed, "false"}});
  }
  // The server goes away with the fixture, so its address must not stay behind for the next test.
  ~ProfileTest() override { Constants::ip.clear(); }

  void Seed(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    for (auto [k, v] : values) h.store().SetString(k, v);
  }
  // Opens the scene and waits until its start-up traffic is done. An empty request queue alone
  // proves little, as it is also empty before the first request goes out, so the gift query, the
  // avatar buttons and the balance must have arrived too.
  void Open() {
    ASSERT_TRUE(h.LoadScene("Profile"));
    ASSERT_TRUE(h.WaitFor([&] {
      h.Step();
      return !server.RequestsTo("/app/client/profileGift").empty() &&
             !Spawner()->buttons().empty() && MoneyManager::coins == 100 &&
             net::HttpClient::For(h.world()).InFlight() == 0;
    }));
    h.Frames(2);
  }
  ProfileDataSetter* Profile() { return h.Find("Profile")->GetComponent<ProfileDataSetter>(); }
  IconSpawner* Spawner() { return h.Find("Profile")->GetComponent<IconSpawner>(); }
  ui::InputField* Field(std::string_view name) {
    return h.Find("Canvas/Editor/" + std::string(name))->GetComponent<ui::InputField>();
  }
  ui::Dropdown* List(std::string_view path) {
    return h.Find("Canvas/Editor/" + std::string(path))->GetComponent<ui::Dropdown>();
  }
  // Chooses the option with TEXT as the player would.
  void Choose(std::string_view path, std::string_view text) {
    // Looks the option up by text, so tests do not depend on list positions, and records a failure
    // when it is missing instead of leaving the old choice unnoticed.
    ui::Dropdown* list = List(path);
    for (size_t i = 0; i < list->options.size(); ++i)
      if (list->options[i].text == text) {
        // The change reaches the date controller, which rebuilds the day list when a year or month
        // is chosen.
        list->SetValue(static_cast<int>(i));
        return;
      }
    ADD_FAILURE() << path << " has no option " << text;
  }
  // Also false when a parent is hidden, so a panel inside a closed page does not count as shown.
  bool Shown(std::string_view path) { return h.Find(path)->activeInHierarchy(); }
  std::vector<RecordedRequest> Updates() { return server.RequestsTo("/app/client/profile/c42"); }
  // The two frames give an update the chance to go out, which matters to the tests that expect
  // none.
  void Save() {
    Profile()->EditProfileData();
    h.Frames(2);
  }
  // Returns at once if no save is running, so it belongs after Save().
  void WaitSaved() {
    ASSERT_TRUE(h.WaitFor([&] {
      h.Step();
      return !Profile()->IsSaving();
    }));
  }

  // Members are destroyed in reverse order, so the harness and its world go first while the server
  // they talk to still exists.
  ScriptedServer server;
  Harness h;
};

TEST_F(ProfileTest, AnUntouchedEditorSendsTheStoredDateAndLocationAndStoresOnAcceptance) {
  Open();
  EXPECT_EQ(h.Find("Canvas/Summary/Progress")->GetComponent<ui::Label>()->text, "6 / 6");
  Profile()->ShowEditableContent();
  h.Frames(2);
  EXPECT_EQ(List("Location")->options[static_cast<size_t>(List("Location")->value())].text,
            "Tunis");
  // The answer is scripted before saving. Later calls of On for the same method and path replace
  // the earlier answer, which other tests use to turn a refusal into a success.
  server.On("PUT", "/app/client/profile/c42", {.body = R"({"id": "c42"})"});
  Field("NickName")->SetText("amira_b");
  Save();
  WaitSaved();
  ASSERT_EQ(Updates().size(), 1u);
  // Parsed before comparing, so key order and spacing do not matter. The year list cannot show
  // 1905, so this date can only have come from the store, not from the untouched lists.
  EXPECT_EQ(nlohmann::json::parse(Updates()[0].body),
            nlohmann::json::parse(R"({"nickName": "amira_b", "fullName": "Amira Ben Salah",
              "phoneNumber": "21234567", "location": "Tunis", "gender": "female",
              "dateOfBirth": "1905-03-10"})"));
  EXPECT_EQ(h.store().GetString(keys::kNickname), "amira_b");
  EXPECT_EQ(h.store().GetString(keys::kDateOfBirth), "1905-03-10");
  EXPECT_TRUE(Shown("Canvas/View"));
  EXPECT_EQ(h.Find("Canvas/View/Nickname/Value")->GetComponent<ui::Label>()->text, "amira_b");
}

TEST_F(ProfileTest, TheChosenDateIsSentAndARefusalLeavesTheStoreAsItWas) {
  Open();
  Profile()->ShowEditableContent();
  h.Frames(2);
  // The order matters: without a month the day list holds just its empty option, so the 29th can
  // be chosen only after February.
  Choose("Date/Year", "2004");
  Choose("Date/Month", "February");
  Choose("Date/Day", "29");
  Choose("Location", "Sfax");
  server.On("PUT", "/app/client/profile/c42", {.status = 409, .body = "taken"});
  Save();
  WaitSaved();
  ASSERT_EQ(Updates().size(), 1u);
  auto body = nlohmann::json::parse(Updates()[0].body);
  EXPECT_EQ(body["dateOfBirth"], "2004-02-29");
  EXPECT_EQ(body["location"], "Sfax");
  // The request carried the new date and location, yet the store keeps the old ones, because
  // values are written after the backend accepts them.
  EXPECT_EQ(h.store().GetString(keys::kDateOfBirth), "1905-03-10");
  EXPECT_EQ(h.store().GetString(keys::kLocation), "Tunis");
  EXPECT_TRUE(Shown("Canvas/Editor/UpdateFailed"));
}

TEST_F(ProfileTest, NothingIsSentWhileAFieldIsInvalidOrTheDayDoesNotExist) {
  Open();
  struct Case {
    std::string field, text;
  };
  // One bad value per field: seven digits where the stored number has eight, a name of two
  // letters, and a nickname with a space.
  const Case cases[] = {{"Phone", "3123456"}, {"FullName", "ab"}, {"NickName", "a b"}};
  for (const Case& c : cases) {
    Profile()->ShowEditableContent();
    h.Frames(2);
    Field(c.field)->SetText(c.text);
    Save();
    EXPECT_TRUE(Updates().empty()) << c.field << " \"" << c.text << "\"";
  }
  Profile()->ShowEditableContent();
  h.Frames(2);
  Choose("Date/Year", "2001");
  Choose("Date/Month", "January");
  Choose("Date/Day", "31");
  // February of 2001 has no 31st: the day list follows the month and drops the choice.
  Choose("Date/Month", "February");
  EXPECT_EQ(List("Date/Day")->options.size(), 29u);  // the empty option and 28 days
  EXPECT_EQ(List("Date/Day")->value(), 0);
  // Changing just the year rebuilds the day list as well: the empty option and the 29 days of
  // February 2004 make 30.
  Choose("Date/Year", "2004");
  EXPECT_EQ(List("Date/Day")->options.size(), 30u);
  EXPECT_TRUE(Updates().empty());
}

TEST_F(ProfileTest, TheDateListsHoldTheirOptionsOnceWhateverTheInitialisations) {
  Open();
  Dates* dates = h.Find("Profile")->GetComponent<Dates>();
  // The scene has already initialised the lists, so these repeats would double the options if
  // Initialize added to them without clearing.
  dates->Initialize();
  dates->Initialize();
  // Each list starts with an empty option: 102 is that and 101 years, 13 is that and twelve
  // months. The day list has nothing else until a month is chosen.
  EXPECT_EQ(List("Date/Year")->options.size(), 102u);
  EXPECT_EQ(List("Date/Month")->options.size(), 13u);
  EXPECT_EQ(List("Date/Day")->options.size(), 1u);
}

TEST_F(ProfileTest, TheGiftIsCreditedOnceAndALostAnswerIsReadBackFromTheBackend) {
  Open();
  ASSERT_TRUE(Shown("Canvas/Gift/Claim"));
  server.On("GET", "/app/client/claimProfileGift",
            {.body = "Profile gift claimed", .contentType = "text/plain"});
  // No frame runs between the two calls, so the second arrives while the first is unanswered and
  // must be dropped; one recorded request proves it.
  Profile()->ClaimGift();
  Profile()->ClaimGift();  // a double tap
  ASSERT_TRUE(h.WaitFor([&] {
    h.Step();
    return h.store().GetString(keys::kGiftClaimed) == "true";
  }));
  EXPECT_EQ(server.RequestsTo("/app/client/claimProfileGift").size(), 1u);
  // The scripted balance is still 100, so the other 200 are the gift, credited on the device.
  EXPECT_EQ(MoneyManager::coins, 300);
  EXPECT_FALSE(Shown("Canvas/Gift/Claim"));
  EXPECT_FALSE(Shown("Canvas/Gift/Body"));
}

TEST_F(ProfileTest, AGiftWhoseAnswerWasLostIsNotClaimedAgain) {
  Open();
  // Both answers are scripted after Open(), whose own gift query has to get "false" for the claim
  // to be on offer. When the claim then fails with 500, asking again gives "true", and the gift is
  // marked as claimed without a second attempt.
  server.On("GET", "/app/client/claimProfileGift", {.status = 500, .body = "lost"});
  server.On("GET", "/app/client/profileGift", {.body = "true", .contentType = "text/plain"});
  Profile()->ClaimGift();
  ASSERT_TRUE(h.WaitFor([&] {
    h.Step();
    return h.store().GetString(keys::kGiftClaimed) == "true";
  }));
  EXPECT_FALSE(Shown("Canvas/Gift/Claim"));
  // No second credit on the device: the balances come from the backend.
  EXPECT_EQ(h.store().GetString(keys::kUserKivocoinsHistory), "");
}

TEST_F(ProfileTest, AnAvatarIsStoredOnlyOnceTheBackendTookIt) {
  Open();
  ASSERT_EQ(Spawner()->buttons().size(), 2u);
  const std::string second = server.Url("/media/a2.png");
  server.On("PUT", "/app/client/photo/c42", {.status = 400, .body = "no"});
  Spawner()->ChooseIcon(second);
  // A recorded request shows that the choice was sent; IsChoosing turning false shows that the
  // refusal was handled, so the store can be checked.
  ASSERT_TRUE(h.WaitFor([&] {
    h.Step();
    return !server.RequestsTo("/app/client/photo/c42").empty() && !Spawner()->IsChoosing();
  }));
  EXPECT_EQ(nlohmann::json::parse(server.RequestsTo("/app/client/photo/c42")[0].body),
            nlohmann::json({{"photo", second}}));
  EXPECT_EQ(h.store().GetString(keys::kPhoto), "");

  // The same avatar is chosen again, which also shows that a refusal does not block another try.
  server.On("PUT", "/app/client/photo/c42", {.body = R"({"id": "c42"})"});
  Spawner()->ChooseIcon(second);
  ASSERT_TRUE(h.WaitFor([&] {
    h.Step();
    return h.store().GetString(keys::kPhoto) == second;
  }));
}

}  // namespace
}  // namespace kivo::test
