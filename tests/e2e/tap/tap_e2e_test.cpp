// The tap game against kivo-server, driven like a player: plain, doubled and multiplied plays
// and a tap spree, one report dropped after the server applied it, one play made while the
// server refuses every report, then a restart; every entry reaches the server once and the total
// shown after the restart is the server's. The daily-reward calendar pays once per server day.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/store/local_store.h"
#include "tests/support/e2e_fixture.h"

namespace kivo::test {
namespace {

constexpr const char* kRoom = "r-003";  // the seed's tap room, which the demo player entered
constexpr const char* kMachine = "TikkoScreen/Machine";

class TapEndToEnd : public AppEndToEnd {
 protected:
  TapEndToEnd() : AppEndToEnd("tap") {}

  long long ServerTotal() {
    nlohmann::json e = Get(std::string("/app/room/entries/") + kRoom);
    return e.is_object() ? e.value("entrys", 0LL) : 0;
  }
  int Coins() { return Get("/app/client").value("balancePoint", -1); }
  void Dev(const std::string& method, const std::string& path, const nlohmann::json& body) {
    httplib::Client client(url_);
    auto r = method == "DELETE" ? client.Delete(path.c_str())
                                : client.Post(path.c_str(), body.dump(), "application/json");
    ASSERT_TRUE(r && r->status == 200) << method << " " << path;
  }
  std::string out_;
  int Put(const std::string& path) {
    httplib::Client client(url_);
    auto r =
        client.Put(path.c_str(), {{"Authorization", "Bearer " + token_}}, "{}", "application/json");
    return r ? r->status : -1;
  }
};

std::string Line(const std::string& l) {
  return l + "\n";
}

// One play of each kind with the rest skipped in between, then a spree of tapping.
std::string PlayEverything(const std::string& shot, const std::string& wheelShot) {
  const std::string m = kMachine;
  std::string s;
  s += Line("wait 3");  // the loading bar
  s += Line("expect-log Room ID = r-003");
  s += Line("screenshot " + shot);
  s += Line("tap " + m + "/Execute");
  s += Line("wait 0.5");
  s += Line("expect-visible " + m + "/Rest/Skip");
  s += Line("tap " + m + "/Rest/Skip");
  s += Line("wait 0.5");
  s += Line("tap " + m + "/Bonuses/Double");
  s += Line("expect-text " + m + "/Screen/Value X2");
  s += Line("tap " + m + "/Execute");
  s += Line("wait 0.5");
  s += Line("tap " + m + "/Rest/Skip");
  s += Line("wait 0.5");
  s += Line("tap " + m + "/Bonuses/Multiply");
  s += Line("wait 2.5");
  s += Line("screenshot " + wheelShot);
  s += Line("wait 1");
  s += Line("tap " + m + "/Execute");
  s += Line("wait 0.5");
  s += Line("tap " + m + "/Rest/Skip");
  s += Line("wait 0.5");
  s += Line("tap " + m + "/Bonuses/Spree");
  s += Line("tap " + m + "/Execute");
  s += Line("wait 0.2");
  for (int i = 0; i < 20; ++i) s += Line("tap " + m + "/Tap") + Line("wait 0.15");
  s += Line("wait 3");
  s += Line("expect-log Action deactivated.");
  s += Line("wait 6");  // the score loop delivers the queue, a dropped report again
  return s;
}

TEST_F(TapEndToEnd, EveryEntryReachesTheServerOnceAndTheTotalShownIsTheServers) {
  auto data = SignedInDataDir("player");
  {
    LocalStore store(data.string());
    store.SetString("roomId", kRoom);
    store.Save();
  }
  const long long before = ServerTotal();
  // The first report is applied and its answer lost: the app must send it again, once.
  Dev("POST", "/dev/faults",
      {{"path", "^/app/room/update-score/"}, {"mode", "apply-then-drop"}, {"times", 1}});
  std::string out;
  ASSERT_EQ(
      RunApp(data, "EN", PlayEverything(Shot("tikko_en"), Shot("tikko_wheel_en")), out, "Tikko"), 0)
      << Tail(out);
  const long long afterFour = ServerTotal();
  // 50..60 + 100..120 + 100..420 + a spree (its taps and a base of 50..60).
  EXPECT_GE(afterFour - before, 50 + 100 + 100 + 50);
  auto ledger = Get("/dev/ledger?kind=score&clientId=" + Get("/app/client").value("id", ""));
  ASSERT_TRUE(ledger.is_array());
  long long applied = 0;
  int reports = 0;
  for (const auto& row : ledger) {
    if (row.value("outcome", "") != "applied") continue;
    if (row.value("path", "").find(kRoom) == std::string::npos) continue;
    auto body = nlohmann::json::parse(row.value("body", "{}"), nullptr, false);
    applied += body["details"].value("entrys", 0LL);
    ++reports;
  }
  EXPECT_EQ(reports, 4);
  EXPECT_EQ(applied, afterFour - before);

  // The server refuses every report: a play stays queued when the app closes.
  Dev("DELETE", "/dev/faults", nullptr);
  Dev("POST", "/dev/faults", {{"path", "^/app/room/update-score/"}, {"status", 503}});
  std::string script = Line("wait 3") + Line(std::string("tap ") + kMachine + "/Execute") +
                       Line("wait 2") + Line("screenshot " + Shot("tikko_ar"));
  ASSERT_EQ(RunApp(data, "AR", script, out, "Tikko"), 0) << Tail(out);
  EXPECT_EQ(ServerTotal(), afterFour);

  // The restart delivers it; the total shown is then the server's.
  Dev("DELETE", "/dev/faults", nullptr);
  std::string restart = Line("wait 8");
  ASSERT_EQ(RunApp(data, "FR", restart, out, "Tikko"), 0) << Tail(out);
  const long long final = ServerTotal();
  EXPECT_GE(final - afterFour, 50);
  EXPECT_LE(final - afterFour, 60);
  std::string check =
      Line("wait 3") +
      Line(std::string("expect-text TikkoScreen/Totals/Entries/Value ") + std::to_string(final)) +
      Line("screenshot " + Shot("tikko_fr"));
  EXPECT_EQ(RunApp(data, "FR", check, out, "Tikko"), 0) << Tail(out);
}

TEST_F(TapEndToEnd, TheCalendarPaysOncePerServerDay) {
  auto data = SignedInDataDir("player");
  const int coins = Coins();
  const std::string rewards = "TikkoLobby/Rewards";
  std::string claim = Line("wait 2") + Line("screenshot " + Shot("nn_fr")) +
                      Line("tap " + rewards + "/Claim") + Line("wait 2") +
                      Line("expect-visible " + rewards + "/Claimed") +
                      Line("expect-visible " + rewards + "/Days/Day1/Check");
  ASSERT_EQ(RunApp(data, "FR", claim, out_, "nn"), 0) << Tail(out_);
  EXPECT_EQ(Coins(), coins + 3);
  // A second claim the same day is refused and pays nothing.
  EXPECT_EQ(Put("/app/daily-rewards/claim"), 409);
  EXPECT_EQ(Coins(), coins + 3);
  auto history = Get("/app/historic");
  EXPECT_NE(history.dump().find("Daily reward, day 1"), std::string::npos) << history.dump();

  // The next server day opens day 2.
  Dev("POST", "/dev/clock", {{"offsetSeconds", 24 * 3600}});
  auto state = Get("/app/daily-rewards");
  EXPECT_EQ(state.value("day", 0), 2);
  EXPECT_TRUE(state.value("claimable", false));
  std::string next = Line("wait 2") + Line("expect-visible " + rewards + "/Days/Day2/Active") +
                     Line("tap " + rewards + "/Claim") + Line("wait 2") +
                     Line("expect-visible " + rewards + "/Days/Day2/Check") +
                     Line("screenshot " + Shot("nn_ar"));
  ASSERT_EQ(RunApp(data, "AR", next, out_, "nn"), 0) << Tail(out_);
  EXPECT_EQ(Coins(), coins + 3 + 5);
  std::string english = Line("wait 2") + Line("screenshot " + Shot("nn_en"));
  EXPECT_EQ(RunApp(data, "EN", english, out_, "nn"), 0) << Tail(out_);
}

TEST_F(TapEndToEnd, TheSettingsPanelKeepsTheSoundSwitchesAcrossRuns) {
  auto data = SignedInDataDir("settings");
  const std::string panel = "TikkoScreen/Settings";
  std::string off =
      Line("wait 3") + Line("tap TikkoScreen/SettingsButton") + Line("wait 1") +
      Line("expect-log Settings restored: musicToggle on") +
      Line("screenshot " + Shot("tikko_settings_en")) + Line("tap " + panel + "/Card/Music") +
      Line("tap " + panel + "/Card/Vibration") + Line("tap " + panel + "/Card/Close") +
      Line("wait 1") + Line("expect-hidden " + panel);
  ASSERT_EQ(RunApp(data, "EN", off, out_, "Tikko"), 0) << Tail(out_);
  std::string again = Line("wait 3") + Line("tap TikkoScreen/SettingsButton") + Line("wait 1") +
                      Line("expect-log musicToggle off sfxToggle on vibrationToggle off") +
                      Line("screenshot " + Shot("tikko_settings_ar"));
  EXPECT_EQ(RunApp(data, "AR", again, out_, "Tikko"), 0) << Tail(out_);
}

}  // namespace
}  // namespace kivo::test
