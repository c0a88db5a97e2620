/*
 * Lays out a referral page from JSON against a scripted backend and checks its tiers, friends,
 * claims, reminders and code sharing through the objects it shows. The constructor stores the code
 * and scripts the GET answers, which must be ready before the layout asks for them. Open then
 * waits until three tier rows and four friend rows exist. Tests press buttons after that,
 * scripting the PUT or POST answer before the press that needs it.
 */
#include <gtest/gtest.h>

#include "core/store_keys.h"
#include "engine/platform/recording_platform.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "rooms/referall_manager.h"
#include "rooms/reward_refer_behaviour.h"
#include "tests/rooms/rooms_fixture.h"

namespace kivo::test {

namespace {

constexpr std::string_view kScreen = R"({"roots": [
  {"name": "Wallet", "components": [{"type": "MoneyManager"}]},
  {"name": "Ui", "components": [{"type": "MainUiManager", "guestPanel": "@prefab:MainGuestPanel"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform", "sizeDelta": [1440, 2560]}, {"type": "Canvas"}], "children": [
    {"name": "Page", "prefab": "ReferralPage"}]}]})";

// Row order matters, as the tests index into it: claimable with requirement 1, claimed with
// requirement 3, and one whose requirement is not a number.
constexpr std::string_view kTiers = R"([
  {"id": "t1", "coinGiftNumber": "100", "referralRequirementNumber": "1", "status": "CLAIMABLE"},
  {"id": "t3", "coinGiftNumber": "300", "referralRequirementNumber": "3", "status": "CLAIMED"},
  {"id": "tx", "coinGiftNumber": "900", "referralRequirementNumber": "many", "status": "claimable"}])";

}  // namespace

class ReferralTest : public RoomsTest {
 protected:
  ReferralTest() {
    h.store().SetString(keys::kReferCode, "KVDEMO01");
    server.On("GET", "/app/client", {.body = R"({"balancePoint": 100, "balanceTicket": 1})"});
    server.On("GET", "/app/referralReward", {.body = std::string(kTiers)});
    server.On("GET", "/app/room/system_date",
              {.body = "2030-01-01T00:00:00Z", .contentType = "text/plain"});
    // Against the served date, u1 lies an hour ahead and u4 a day behind. u2 differs by its state
    // and u3 by its unreadable date, so each hidden Remind has its own single cause.
    server.On("GET", "/app/client/referralList", {.body = R"([
      {"idUser": "u1", "nickName": "Sami", "state": 1, "dateTime": "2030-01-01T01:00:00Z"},
      {"idUser": "u2", "nickName": "Lina", "state": 2, "dateTime": "2030-01-02T00:00:00Z"},
      {"idUser": "u3", "nickName": "Omar", "state": 1, "dateTime": "not a date"},
      {"idUser": "u4", "nickName": "Rim", "state": 1, "dateTime": "2029-12-31T00:00:00Z"}])"});
  }
  void Open() {
    Layout(kScreen);
    ASSERT_TRUE(h.WaitFor([&] { return Tiers().size() == 3 && Friends().size() == 4; }));
  }
  // Rows on their way out are still among the children, so they are left out of the count. The
  // pointers are borrowed from the scene, and path must exist.
  std::vector<Object*> Rows(std::string_view path) {
    std::vector<Object*> out;
    for (const auto& c : h.Find(path)->children())
      if (!c->IsDestroying()) out.push_back(c.get());
    return out;
  }
  std::vector<Object*> Tiers() { return Rows("Canvas/Page/Tiers"); }
  std::vector<Object*> Friends() { return Rows("Canvas/Page/Friends/Viewport/List"); }
  // A child that is missing counts as not shown.
  static bool Shown(Object* row, std::string_view child) {
    Object* o = row->Find(child);
    return o && o->activeSelf();
  }
};

TEST_F(ReferralTest, TiersTakeTheirTemplateAndStateFromTheAnswer) {
  Open();
  auto tiers = Tiers();
  // Requirement 1 takes this template; 3 and the unreadable "many" take the other one.
  EXPECT_EQ(tiers[0]->name(), "ReferralTierRow");
  EXPECT_EQ(tiers[1]->name(), "ReferralTierRowMany");
  EXPECT_EQ(tiers[2]->name(), "ReferralTierRowMany");
  EXPECT_TRUE(Shown(tiers[0], "Claim"));
  EXPECT_FALSE(Shown(tiers[0], "Claimed"));
  EXPECT_TRUE(tiers[0]->GetComponent<ui::Button>()->interactable);
  EXPECT_TRUE(Shown(tiers[1], "Claimed"));
  EXPECT_FALSE(tiers[1]->GetComponent<ui::Button>()->interactable);
  // A status in lower case is neither claimed nor claimable.
  EXPECT_FALSE(Shown(tiers[2], "Claim"));
  EXPECT_FALSE(Shown(tiers[2], "Claimed"));
  EXPECT_EQ(h.Find("Canvas/Page/Code/Value")->GetComponent<ui::Label>()->text, "KVDEMO01");
}

TEST_F(ReferralTest, ATierIsClaimedOnceWhateverTheTaps) {
  Open();
  // The held answer keeps the claim in flight while all three presses arrive.
  server.On("PUT", "/app/client/claimReferralReward",
            {.body = R"({"balancePoint": 200})", .hold = true});
  Object* row = Tiers()[0];
  auto* claim = row->Find("Claim")->GetComponent<ui::Button>();
  claim->Press();
  row->GetComponent<ui::Button>()->Press();
  claim->Press();
  ASSERT_TRUE(h.WaitFor([&] { return server.HeldCount() == 1; }));
  EXPECT_FALSE(claim->interactable);
  EXPECT_FALSE(row->GetComponent<ui::Button>()->interactable);
  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return Shown(row, "Claimed"); }));
  EXPECT_FALSE(Shown(row, "Claim"));
  EXPECT_FALSE(row->GetComponent<ui::Button>()->interactable);
  // A press after the claim must also send nothing; the half second gives a stray request time to
  // reach the server.
  row->GetComponent<ui::Button>()->Press();
  h.Advance(0.5);
  EXPECT_EQ(server.RequestsTo("/app/client/claimReferralReward").size(), 1u);
  EXPECT_EQ(server.RequestsTo("/app/client/claimReferralReward")[0].body, "t1");
  EXPECT_TRUE(h.Find("Canvas/Page/ClaimedToast")->activeSelf());
}

TEST_F(ReferralTest, AFailedClaimLeavesTheTierClaimable) {
  Open();
  server.On("PUT", "/app/client/claimReferralReward", {.status = 409, .body = "no"});
  Object* row = Tiers()[0];
  row->Find("Claim")->GetComponent<ui::Button>()->Press();
  // The request alone does not mean the answer was handled, and the button was interactable before
  // the press, so both are awaited.
  ASSERT_TRUE(h.WaitFor([&] {
    return !server.RequestsTo("/app/client/claimReferralReward").empty() &&
           row->GetComponent<ui::Button>()->interactable;
  }));
  EXPECT_TRUE(Shown(row, "Claim"));
  EXPECT_FALSE(Shown(row, "Claimed"));
}

TEST_F(ReferralTest, TheRemindControlShowsOnlyForAPlayerWhoMayBeReminded) {
  Open();
  // Four friend rows, four date requests; the half second that follows lets the answers reach the
  // rows.
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestsTo("/app/room/system_date").size() == 4; }));
  h.Advance(0.5);
  auto rows = Friends();
  EXPECT_TRUE(Shown(rows[0], "Remind"));
  EXPECT_TRUE(Shown(rows[0], "NotPlayed"));
  EXPECT_FALSE(Shown(rows[1], "Remind"));  // played
  EXPECT_TRUE(Shown(rows[1], "Played"));
  EXPECT_FALSE(Shown(rows[2], "Remind"));  // no readable date
  EXPECT_FALSE(Shown(rows[3], "Remind"));  // past its window
  // Four rows of 140 units and the margin.
  EXPECT_EQ(
      h.Find("Canvas/Page/Friends/Viewport/List")->GetComponent<ui::RectTransform>()->sizeDelta.y,
      4 * 140 + 50);

  // The control hides although the server answers 500, so hiding does not depend on success.
  server.On("POST", "/app/client/reminder", {.status = 500, .body = "down"});
  rows[0]->Find("Remind")->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(h.WaitFor([&] { return !Shown(rows[0], "Remind"); }));
  EXPECT_EQ(server.RequestsTo("/app/client/reminder")[0].body, "u1");
}

TEST_F(ReferralTest, CopyPutsTheCodeOnTheClipboardAndSaysSo) {
  // Must exist before the presses, since it records what they send to the clipboard and the share
  // sheet.
  RecordingPlatform platform;
  Open();
  h.Find("Canvas/Page/Code/Copy")->GetComponent<ui::Button>()->Press();
  EXPECT_EQ(platform.clipboard->GetText(), "KVDEMO01");
  EXPECT_TRUE(h.Find("Canvas/Page/Copied")->activeSelf());
  h.Advance(2.5);
  EXPECT_FALSE(h.Find("Canvas/Page/Copied")->activeSelf());
  h.Find("Canvas/Page/Code/Share")->GetComponent<ui::Button>()->Press();
  ASSERT_EQ(platform.share->shares.size(), 1u);
  EXPECT_EQ(platform.share->shares[0].text, "KVDEMO01");
}

TEST_F(ReferralTest, AGuestSendsNothing) {
  // Replaces the c42 stored by the base fixture, before the layout. Open is not used here, because
  // it would wait for rows that a guest never gets.
  h.store().SetString(keys::kClientId, "");
  Layout(kScreen);
  h.Advance(0.5);
  EXPECT_TRUE(server.RequestsTo("/app/referralReward").empty());
  EXPECT_TRUE(server.RequestsTo("/app/client/referralList").empty());
}

}  // namespace kivo::test
