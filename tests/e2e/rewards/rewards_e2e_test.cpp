// The wheel, the scratch cards and referral against kivo-server and its seed, driven like a
// player: three spins and a refill with the balances on screen and on the server in agreement,
// a scratch card revealed by a swipe, a tier claimed once with a double tap, the code copied
// and a reminder to a freshly referred player. Screenshots of the three pages in EN, FR and AR
// are left in the test's folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDemoId = "000000000000000000000001";
constexpr const char* kWheel = "Canvas/Pages/WheelPage/Body";
constexpr const char* kScratch = "Canvas/Pages/ScratchPage/Body";
constexpr const char* kReferral = "Canvas/Pages/ReferralPage/Body";

class RewardsEndToEnd : public AppEndToEnd {
 protected:
  RewardsEndToEnd() : AppEndToEnd("rewards") {}

  static std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }
  static std::vector<std::string> OpenPage(const std::string& entry, const std::string& page) {
    return {"tap Canvas/Header/Burger", "wait 1", "tap Canvas/Menu/Drawer/Entries/" + entry,
            "wait-until-visible " + page + " 5", "wait 1.5"};
  }
  // The value a print-text step printed for PATH.
  static std::string Printed(const std::string& output, const std::string& path) {
    std::string key = path + "=";
    size_t at = output.rfind(key);
    if (at == std::string::npos) return "?";
    size_t end = output.find('\n', at);
    return output.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
  }
  nlohmann::json Ledger(const std::string& kind) const {
    httplib::Client client(url_);
    auto r = client.Get(("/dev/ledger?clientId=" + std::string(kDemoId) + "&kind=" + kind).c_str());
    return r && r->status == 200 ? nlohmann::json::parse(r->body, nullptr, false)
                                 : nlohmann::json();
  }
};

TEST_F(RewardsEndToEnd, SpinsARefillAScratchCardAndAReferralTierAgreeWithTheServer) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  fs::path data = SignedInDataDir("data-EN");
  // The freshly referred player who may still be reminded.
  std::string fresh;
  for (const auto& r : Get("/app/client/referralList"))
    if (r["state"] == 1 && r["nickName"].is_string()) fresh = r["idUser"];
  ASSERT_FALSE(fresh.empty());

  // Sign-in stores the player's code; the fixture's signed-in folder leaves it out.
  std::vector<std::string> s = {"store-set referCode KVDEMO01",
                                "wait-until-visible Canvas/Pages/MainPage 15", "wait 2"};
  auto add = [&](const std::vector<std::string>& more) {
    s.insert(s.end(), more.begin(), more.end());
  };
  add(OpenPage("Wheel", kWheel));
  add({"expect-text " + std::string(kWheel) + "/Status/Attempts/Count 3",
       "screenshot " + Shot("wheel_EN")});
  for (int spin = 0; spin < 3; ++spin) {
    add({"tap " + std::string(kWheel) + "/Spin",
         "wait-until-visible " + std::string(kWheel) + "/PopUp 20", "wait 1"});
    if (spin == 0) add({"screenshot " + Shot("wheel_prize_EN")});
    add({"tap " + std::string(kWheel) + "/PopUp/Card/Collect", "wait 2"});
  }
  add({"expect-text " + std::string(kWheel) + "/Status/Attempts/Count 0",
       "expect-visible " + std::string(kWheel) + "/Refill",
       "expect-visible " + std::string(kWheel) + "/Status/Countdown",
       "expect-text " + std::string(kWheel) + "/Refill/Cost 50",
       "screenshot " + Shot("wheel_refill_EN"), "tap " + std::string(kWheel) + "/Refill", "wait 3",
       "expect-text " + std::string(kWheel) + "/Status/Attempts/Count 3",
       "expect-hidden " + std::string(kWheel) + "/Refill",
       "print-text Canvas/Header/Coins/CoinsText", "print-text Canvas/Header/Tickets/TicketsText"});
  // A scratch card revealed by a swipe over its cover.
  add(OpenPage("Scratch", kScratch));
  add({"screenshot " + Shot("scratch_EN")});
  for (int y = 1290; y <= 1630; y += 12)
    add({"swipe 110 " + std::to_string(y) + " 470 " + std::to_string(y) + " 0.05"});
  add({"wait 3", "expect-hidden " + std::string(kScratch) + "/Cards/ScratchCard/Cover",
       "expect-text " + std::string(kScratch) + "/Status/Attempts/Count 2",
       "screenshot " + Shot("scratch_revealed_EN")});
  // Referral: the code copied, a tier claimed with a double tap, a reminder.
  add(OpenPage("Referral", kReferral));
  add({"expect-text " + std::string(kReferral) + "/Code/Value KVDEMO01",
       "tap " + std::string(kReferral) + "/Code/Copy",
       "expect-visible " + std::string(kReferral) + "/Copied", "screenshot " + Shot("referral_EN"),
       "tap " + std::string(kReferral) + "/Tiers/ReferralTierRow/Claim", "frames 1",
       "tap " + std::string(kReferral) + "/Tiers/ReferralTierRow/Claim", "wait 3",
       "expect-visible " + std::string(kReferral) + "/Tiers/ReferralTierRow/Claimed",
       "expect-visible " + std::string(kReferral) + "/Friends/Viewport/List/ReferredRow-" + fresh +
           "/Remind",
       "tap " + std::string(kReferral) + "/Friends/Viewport/List/ReferredRow-" + fresh + "/Remind",
       "wait 2",
       "expect-hidden " + std::string(kReferral) + "/Friends/Viewport/List/ReferredRow-" + fresh +
           "/Remind",
       // The header at the end: the scratch card may have paid tickets since the wheel.
       "wait 3", "print-text Canvas/Header/Coins/CoinsText",
       "print-text Canvas/Header/Tickets/TicketsText",
       "screenshot " + Shot("referral_claimed_EN")});
  std::string output;
  ASSERT_EQ(RunApp(data, "EN", Lines(s), output), 0) << Tail(output);

  // What the screen showed last is what the server holds.
  nlohmann::json me = Get("/app/client");
  EXPECT_EQ(Printed(output, "Canvas/Header/Coins/CoinsText"),
            std::to_string(me["balancePoint"].get<int>()));
  EXPECT_EQ(Printed(output, "Canvas/Header/Tickets/TicketsText"),
            std::to_string(me["balanceTicket"].get<int>()));
  EXPECT_EQ(Ledger("prize").size(), 4u);
  EXPECT_EQ(Ledger("refill").size(), 1u);
  EXPECT_EQ(Ledger("referral").size(), 1u);
  nlohmann::json games = Get("/app/minigame");
  EXPECT_EQ(games[0]["numberOfAttempts"], 3);
  EXPECT_EQ(games[1]["numberOfAttempts"], 2);
  EXPECT_EQ(Get("/app/referralReward")[0]["status"], "CLAIMED");

  // A report of an amount the wheel does not hold is refused and pays nothing.
  httplib::Client client(url_);
  auto forged = client.Put("/app/minigame", {{"Authorization", "Bearer " + token_}},
                           R"({"miniGameName":"Kivo Wheel","priceWon":7})", "application/json");
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 400);
  EXPECT_EQ(Get("/app/client")["balancePoint"], me["balancePoint"]);
}

TEST_F(RewardsEndToEnd, ThePagesInFrenchAndArabic) {
  ASSERT_FALSE(url_.empty()) << ReadWholeFile(dir_ / "server.log");
  for (std::string lang : {"FR", "AR"}) {
    SCOPED_TRACE(lang);
    std::vector<std::string> s = {"store-set referCode KVDEMO01",
                                  "wait-until-visible Canvas/Pages/MainPage 15", "wait 2"};
    for (auto [entry, page, name] :
         {std::tuple{"Wheel", kWheel, "wheel"}, std::tuple{"Scratch", kScratch, "scratch"},
          std::tuple{"Referral", kReferral, "referral"}}) {
      auto open = OpenPage(entry, page);
      s.insert(s.end(), open.begin(), open.end());
      s.push_back("screenshot " + Shot(std::string(name) + "_" + lang));
    }
    std::string output;
    EXPECT_EQ(RunApp(SignedInDataDir("data-" + lang), lang, Lines(s), output), 0) << Tail(output);
    for (const char* name : {"wheel", "scratch", "referral"})
      EXPECT_TRUE(fs::exists(Shot(std::string(name) + "_" + lang))) << name;
  }
}

}  // namespace
}  // namespace kivo::test
