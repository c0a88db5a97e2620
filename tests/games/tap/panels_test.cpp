/*
 * Checks what four panels of the tap game show: the settings switches, a countdown, the
 * leaderboard rows and the reward amounts. A settings toggle passes its change to SaveSettingsTK,
 * which stores it, and the matching audio channel follows; at start the path runs the other way,
 * from the store to the toggles. The countdown takes its length from the shared clock and then
 * runs on frame time. The clock and the picture cache outlive a test, so the tests that use them
 * clear them again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/object_search.h"
#include "engine/audio/audio_source.h"
#include "engine/image/sprite_cache.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "games/tap/cooldown_manager.h"
#include "games/tap/img_manager_tikko.h"
#include "games/tap/reward_manager.h"
#include "games/tap/save_settings_tk.h"
#include "games/tap/tk_audio_manager2.h"
#include "games/tap/tk_colors.h"
#include "games/tap/tk_leader_board_manager.h"
#include "rooms/timer_product.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

// Each toggle's change event is wired to a setter of the panel, so a restore that raised the event
// like a player's choice would write to the store.
constexpr std::string_view kSettings = R"({"roots": [
  {"name": "Sound", "components": [
    {"type": "TKAudioManager2", "musicSource": "@Sound/Music#AudioSource", "sfxSource": "@Sound/Sfx#AudioSource"}], "children": [
    {"name": "Music", "components": [{"type": "AudioSource"}]},
    {"name": "Sfx", "components": [{"type": "AudioSource"}]}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "RectTransform"},
      {"type": "SaveSettingsTK", "musicToggle": "@Canvas/Panel/Music#Toggle", "sfxToggle": "@Canvas/Panel/Sfx#Toggle",
       "vibrationToggle": "@Canvas/Panel/Vibration#Toggle"}], "children": [
      {"name": "Music", "components": [{"type": "RectTransform"}, {"type": "Toggle", "isOn": false,
        "onValueChanged": [{"target": "@Canvas/Panel#SaveSettingsTK", "op": "SetMusic"}]}]},
      {"name": "Sfx", "components": [{"type": "RectTransform"}, {"type": "Toggle", "isOn": false,
        "onValueChanged": [{"target": "@Canvas/Panel#SaveSettingsTK", "op": "SetSfx"}]}]},
      {"name": "Vibration", "components": [{"type": "RectTransform"}, {"type": "Toggle", "isOn": false,
        "onValueChanged": [{"target": "@Canvas/Panel#SaveSettingsTK", "op": "SetVibration"}]}]}]}]}]})";

ui::Toggle* ToggleAt(Harness& h, std::string_view name) {
  return h.Find("Canvas/Panel/" + std::string(name))->GetComponent<ui::Toggle>();
}

float Volume(Harness& h, std::string_view channel) {
  return h.Find("Sound/" + std::string(channel))->GetComponent<AudioSource>()->volume;
}

}  // namespace

TEST(SaveSettingsTK, RestoresTheStoredSwitchesOnItsToggles) {
  // Every toggle starts off in the layout, so "on" below is the restore's doing.
  struct Case {
    std::optional<int> stored;
    bool musicOn;
    std::optional<bool> vibrationOn;  // none: left as the layout had it
  };
  // An absent value counts as on for all three switches. The odd value 2 shows where they differ:
  // music and sound come on, while the vibration toggle keeps the state from the layout, which is
  // off.
  const Case cases[] = {
      {std::nullopt, true, true}, {1, true, true}, {0, false, false}, {2, true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    Harness h;
    if (c.stored) {
      h.store().SetInt("musicToggle", *c.stored);
      h.store().SetInt("sfxToggle", *c.stored);
      h.store().SetInt("vibrationToggle", *c.stored);
    }
    std::string error;
    ASSERT_NE(h.LoadLayout(kSettings, &error), nullptr) << error;
    h.Frames(2);
    EXPECT_EQ(ToggleAt(h, "Music")->isOn(), c.musicOn);
    EXPECT_EQ(ToggleAt(h, "Sfx")->isOn(), c.musicOn);
    EXPECT_EQ(Volume(h, "Music"), c.musicOn ? 1.0f : 0.0f);
    EXPECT_EQ(Volume(h, "Sfx"), c.musicOn ? 1.0f : 0.0f);
    EXPECT_EQ(ToggleAt(h, "Vibration")->isOn(), c.vibrationOn.value_or(false));
    // Restoring is not a choice of the player's: nothing was written.
    EXPECT_EQ(h.store().HasKey("musicToggle"), c.stored.has_value());
  }
}

TEST(SaveSettingsTK, ATogglesChangeStoresItsSwitchAndTheChannelFollows) {
  Harness h;
  std::string error;
  ASSERT_NE(h.LoadLayout(kSettings, &error), nullptr) << error;
  h.Frames(2);
  // With nothing stored the toggles have been restored to on, so switching off here is a real
  // change.
  ToggleAt(h, "Music")->SetIsOn(false);
  ToggleAt(h, "Vibration")->SetIsOn(false);
  EXPECT_EQ(h.store().GetInt("musicToggle"), 0);
  EXPECT_EQ(h.store().GetInt("vibrationToggle"), 0);
  EXPECT_EQ(Volume(h, "Music"), 0.0f);
  // The sound channel stays at full volume, since each switch acts on its own channel.
  EXPECT_EQ(Volume(h, "Sfx"), 1.0f);
  EXPECT_TRUE(TKAudioManager2::instance->vibrationMuted);
  ToggleAt(h, "Music")->SetIsOn(true);
  EXPECT_EQ(h.store().GetInt("musicToggle"), 1);
  EXPECT_EQ(Volume(h, "Music"), 1.0f);
}

TEST(CooldownManager, ShowsMinutesAndSecondsAndLeavesTheScreenWhenOver) {
  // Minutes are not carried into hours and grow past two digits when needed: 6001 = 100 * 60 + 1
  // gives 100 and 01. Smaller parts are padded to two digits.
  for (auto [seconds, minutes, rest] :
       {std::tuple{0LL, "00", "00"}, {59, "00", "59"}, {3600, "60", "00"}, {6001, "100", "01"}}) {
    auto split = CooldownManager::Split(seconds);
    EXPECT_EQ(split.first, minutes);
    EXPECT_EQ(split.second, rest);
  }

  double now = 1'800'000'000;
  TimerProduct::now = [&now] { return now; };
  Harness h;
  std::string error;
  ASSERT_NE(h.LoadLayout(R"({"roots": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Cooldown", "components": [{"type": "RectTransform"},
        {"type": "CooldownManager", "minutesText": "@Canvas/Cooldown/M#Label", "secondsText": "@Canvas/Cooldown/S#Label",
         "waqt": "2027-01-15T08:02:05Z"}], "children": [
        {"name": "M", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "S", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]},
      {"name": "Bad", "components": [{"type": "RectTransform"}, {"type": "CooldownManager", "waqt": "soon"}]}]}]})",
                         &error),
            nullptr)
      << error;
  // Now is 2027-01-15T08:00:00Z: two minutes and five seconds to go.
  h.Frames(1);
  auto text = [&](std::string_view l) {
    return h.Find("Canvas/Cooldown/" + std::string(l))->GetComponent<ui::Label>()->text;
  };
  EXPECT_EQ(text("M") + ":" + text("S"), "02:05");
  // The display falls in whole seconds: after 65.5 seconds it shows 125 - 65 = 60, though 59.5 are
  // left. One more second makes it 59.
  h.Advance(65.5, 0.25);
  EXPECT_EQ(text("M") + ":" + text("S"), "01:00");
  h.Advance(1, 0.25);
  EXPECT_EQ(text("M") + ":" + text("S"), "00:59");
  h.Advance(61, 0.25);
  EXPECT_FALSE(h.Find("Canvas/Cooldown")->activeSelf());
  // A date that cannot be parsed takes the object off the screen as well, and leaves a line in the
  // log.
  EXPECT_FALSE(h.Find("Canvas/Bad")->activeSelf());
  EXPECT_TRUE(h.log().Contains("Failed to parse the received response as a DateTime."));
  // The clock function refers to the local now, so it must not be left behind when the test
  // returns.
  TimerProduct::now = nullptr;
}

TEST(TKLeaderBoardManager, RowsTakeTheGamesColoursAndThePlayersPhotos) {
  Harness h;
  // The picture cache is shared by the process, so a picture from an earlier test must not answer
  // for this one.
  pictures::Clear();
  ImageData pixels{.width = 2, .height = 2, .rgba = std::vector<uint8_t>(16, 200)};
  // Stored under the key made from the URL that ann's row carries below, so the row can find the
  // picture without a download.
  auto photo = pictures::Put(ImgManagerTikko::CacheKey("https://cdn.example/ann.png"),
                             std::move(pixels), "ann");
  std::string error;
  ASSERT_NE(h.LoadLayout(R"({"roots": [
    {"name": "Pictures", "components": [{"type": "ImgManagerTikko"}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
      {"type": "TKColors", "LightB": "#0000FF", "DarkB": "#000080", "LightO": "#FFA500", "DarkO": "#804000"},
      {"type": "TKLeaderBoardManager", "leaderboardTemplate": "@prefab:TikkoLeaderRow",
       "layoutGroup": "@Canvas/Rows", "userPlaceHolder": "@Canvas/Pinned"}], "children": [
      {"name": "Rows", "components": [{"type": "RectTransform"}]},
      {"name": "Pinned", "prefab": "TikkoLeaderRow", "active": false}]}]})",
                         &error),
            nullptr)
      << error;
  h.Frames(1);
  auto* board = h.Find("Canvas")->GetComponent<TKLeaderBoardManager>();
  board->nickname = "bo";
  // The lower score comes first and no rank is given, so the order checked below has to come from
  // sorting: ann with 90 leads bo with 70.
  ASSERT_TRUE(TKLeaderBoardManager::ParseLeadeaBoardData(
      board->myLeaderboardData,
      R"([{"clientId": "1", "nickName": "bo", "score": 70},
          {"clientId": "2", "nickName": "ann", "score": 90, "photo": "https://cdn.example/ann.png"}])",
      "bo", 0));
  board->SpawnData();
  board->FillUserPlaceHolder();

  Object* rows = h.Find("Canvas/Rows");
  ASSERT_EQ(rows->childCount(), 2u);
  // Takes the colour from the child's label if it has one and else from its image, so that one
  // helper serves texts and backgrounds.
  auto color = [](Object& row, std::string_view child) -> Color {
    Object* o = FindChildByName(row, child);
    if (auto* l = o->GetComponent<ui::Label>()) return l->color;
    return o->GetComponent<ui::Image>()->color;
  };
  auto holderShown = [](Object& row) { return FindChildByName(row, "ScoreHolder")->activeSelf(); };
  auto icon = [](Object& row) {
    return FindChildByName(row, "Icon")->GetComponent<ui::Image>()->sprite.sprite;
  };
  Object& leader = *rows->GetChild(0);
  Object& second = *rows->GetChild(1);
  auto parsed = [](std::string_view hex) {
    Color c;
    EXPECT_TRUE(Color::Parse(hex, c));
    return c;
  };
  const Color lightB = parsed("#0000FF"), darkB = parsed("#000080"), lightO = parsed("#FFA500"),
              darkO = parsed("#804000");
  EXPECT_EQ(color(leader, "Name"), darkB);
  EXPECT_EQ(color(second, "Name"), darkB);
  EXPECT_TRUE(holderShown(leader));
  EXPECT_EQ(color(leader, "ScoreHolder"), lightO);
  EXPECT_EQ(color(leader, "Rank"), darkO);
  EXPECT_FALSE(holderShown(second));
  // The leader's photo is in the run's pictures already; bo has none and keeps the icon.
  EXPECT_EQ(icon(leader), photo);
  // A row without a photo must not lose its icon, and ann's photo must not spill over to bo's row.
  EXPECT_NE(icon(second), nullptr);
  EXPECT_NE(icon(second), photo);

  Object& mine = *h.Find("Canvas/Pinned");
  EXPECT_TRUE(mine.activeSelf());
  // The pinned row shows the holder although bo is second in the list, and takes LightB and DarkB
  // where the leader's row has LightO and DarkO.
  EXPECT_TRUE(holderShown(mine));
  EXPECT_EQ(color(mine, "ScoreHolder"), lightB);
  EXPECT_EQ(color(mine, "Rank"), darkB);
  pictures::Clear();
}

TEST(RewardManager, ShowsTheAmountsTheBackendPays) {
  // The calendar screen and kivo-server read the one designer file.
  auto amounts = RewardManager::LoadAmounts(KIVO_ASSETS_DIR);
  ASSERT_TRUE(amounts);
  ASSERT_EQ(amounts->size(), 28u);
  const std::vector<long long> firstWeek(amounts->begin(), amounts->begin() + 7);
  EXPECT_EQ(firstWeek, (std::vector<long long>{3, 5, 10, 16, 25, 45, 100}));
  // The index starts at 0, so d = 7 is day 8; the second to fourth weeks pay 100 a day.
  for (size_t d = 7; d < 28; ++d) EXPECT_EQ((*amounts)[d], 100) << "day " << d + 1;
  // A folder without the file gives an empty result, not an empty list of amounts.
  EXPECT_FALSE(RewardManager::LoadAmounts("/nonexistent"));
}

}  // namespace kivo::test
