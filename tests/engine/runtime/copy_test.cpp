#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/runtime/probe.h"
#include "tests/support/harness.h"

namespace kivo::test {

// A scene whose sky tile is an instance of a template with overrides, beside a hidden object.
class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kivo-copy-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    Write("prefabs/Tile.json", R"({"name": "Tile", "children": [
      {"name": "SKY", "components": [{"type": "Probe", "label": "trigger"}]}],
      "components": [{"type": "Probe", "label": "tile", "peer": "@./SKY#Probe"}]})");
    Write("scenes/Run.json", R"({"roots": [
      {"name": "Backgrounds", "children": [
        {"name": "Sky", "prefab": "Tile", "tag": "Back", "position": [0, 10],
         "components": [{"type": "Probe", "count": 3}]},
        {"name": "Hidden", "active": false, "children": [{"name": "Deep"}]}]}]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  std::filesystem::path dir;
};

TEST_F(CopyTest, ACopyOfALiveObjectRebuildsItsEntryWhereTheOriginalNowStands) {
  Harness h(dir.string());
  ASSERT_TRUE(h.LoadScene("Run"));
  Object& sky = *h.Find("Backgrounds/Sky");
  EXPECT_EQ(sky.PrefabName(), "Tile");
  sky.SetLocalPosition({0, 25});
  sky.SetLocalScale({2, 2});
  sky.GetComponent<Probe>()->count = 99;  // a change made at run time is not copied

  Object* copy = h.world().layouts().Copy(sky, sky.parent());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Path(), "Backgrounds/Sky(Clone)");
  EXPECT_EQ(copy->PrefabName(), "Tile");
  EXPECT_EQ(copy->tag(), "Back");
  EXPECT_EQ(copy->localPosition(), (Vec2{0, 25}));
  EXPECT_EQ(copy->localScale(), (Vec2{2, 2}));
  auto* probe = copy->GetComponent<Probe>();
  EXPECT_EQ(probe->count, 3);
  EXPECT_EQ(probe->label, "tile");
  // References inside the copy point into the copy, so the copy carries its own trigger.
  EXPECT_EQ(probe->peer.Get(), copy->Find("SKY")->GetComponent<Probe>());
  EXPECT_TRUE(copy->activeInHierarchy());
  // A copy of the copy goes on, as a sky that extends itself does.
  Object* again = h.world().layouts().Copy(*copy, copy->parent());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name(), "Sky(Clone)(Clone)");

  Object* made = h.world().CreateObject("Made");
  EXPECT_EQ(h.world().layouts().Copy(*made, nullptr), nullptr);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "\"Made\" was not built from a layout file"));
}

TEST_F(CopyTest, FindByNameLooksAtEveryDepth) {
  Harness h(dir.string());
  ASSERT_TRUE(h.LoadScene("Run"));
  EXPECT_EQ(h.world().FindByName("SKY"), h.Find("Backgrounds/Sky/SKY"));
  EXPECT_EQ(h.world().FindByName("Deep"), nullptr);  // under an inactive object
  EXPECT_EQ(h.world().FindByName("Deep", true), h.Find("Backgrounds/Hidden/Deep"));
  h.world().Destroy(h.Find("Backgrounds/Sky"));
  EXPECT_EQ(h.world().FindByName("SKY"), nullptr);  // going at the end of the frame
  EXPECT_EQ(h.world().FindByName("Nothing"), nullptr);
}

}  // namespace kivo::test
