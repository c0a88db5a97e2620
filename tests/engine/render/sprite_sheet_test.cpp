/*
 * Runs sprite sheets through real files in a temporary assets folder. One test loads a layout
 * whose animator names frames and whose renderer looks them up in a sheet, then steps game time
 * and draws to see which sprite comes out. The other feeds the sheet loader broken descriptions
 * and looks for the reason in the error text. The fixture writes its files before a harness is
 * created on the folder.
 */
#include "engine/render/sprite_sheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {
namespace fs = std::filesystem;

// An assets folder with a 32 x 16 picture, a sheet of four 8 x 8 cells on its top row and
// a hero controller that runs through three of them.
class SpriteSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kivo_sheet_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    fs::create_directories(dir / "anim");
    ImageData picture;
    picture.width = 32;
    picture.height = 16;
    picture.rgba.assign(32 * 16 * 4, 255);
    ASSERT_TRUE(SavePng(picture, (dir / "sprites/hero.png").string()));
    Write("sprites/hero.sheet.json", R"({"image": "sprites/hero.png", "pixelsPerUnit": 8,
      "pivot": [0.5, 0], "grid": {"cellWidth": 8, "cellHeight": 8,
      "names": ["run_0", "run_1", "run_2", "jump_0", "slide_0"]}})");
    Write("anim/Hero.json", R"({"defaultState": "Run", "states": [
      {"name": "Run", "length": 0.3, "loop": true, "frames": [
        {"time": 0, "sprite": "run_0"}, {"time": 0.1, "sprite": "run_1"},
        {"time": 0.2, "sprite": "run_2"}]},
      {"name": "Jump", "length": 0.5, "frames": [{"time": 0, "sprite": "jump_9"}]}]})");
    // The folder name depends only on the process id, so tests in one run share the same paths;
    // clearing keeps sprites loaded by an earlier test out of this one.
    ClearSpriteCache();
  }
  void TearDown() override {
    ClearSpriteCache();
    fs::remove_all(dir);
  }
  // The parent folder must already exist, since ofstream creates none and a failed write is not
  // reported here.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(dir / path) << text;
  }

  fs::path dir;
};

TEST_F(SpriteSheetTest, ASpriteRendererShowsTheFramesItsAnimatorNames) {
  Harness h(dir.string());
  std::string error;
  Object* hero = h.LoadLayout(R"({"name": "Hero", "components": [
    {"type": "Animator", "controller": "Hero"},
    {"type": "SpriteRenderer", "sheet": "sprites/hero.sheet.json"}]})",
                              &error);
  ASSERT_NE(hero, nullptr) << error;
  auto* sr = hero->GetComponent<SpriteRenderer>();
  // Draws before reading, so the name is that of the frame a draw at this moment uses; the list
  // itself is thrown away.
  auto shown = [&] {
    DrawList list;
    sr->Draw(list);
    return sr->sprite ? sr->sprite->name : std::string();
  };
  struct Frame {
    double seconds;  // game time when drawn
    const char* frame;
    float x;  // where the frame sits in the picture
  };
  // Half a frame in, so each sample falls mid-frame and not on a change: 0.05, 0.15 and 0.25 s.
  // The last, 0.35 s, wraps round the 0.3 s loop to 0.05 and shows run_0 again.
  h.Step(0.05);
  const Frame frames[] = {
      {0.05, "run_0", 0}, {0.15, "run_1", 8}, {0.25, "run_2", 16}, {0.35, "run_0", 0}};
  for (const Frame& f : frames) {
    EXPECT_EQ(shown(), f.frame) << "at " << f.seconds << " s";
    EXPECT_EQ(sr->sprite->rect.x, f.x);
    h.Step(0.1);
  }
  // The sheet's pivot and scale travel with its frames.
  EXPECT_EQ(sr->sprite->pivot, (Vec2{0.5f, 0}));
  // A cell of 8 pixels at 8 pixels per unit is 1 unit each way.
  EXPECT_EQ(sr->NaturalSize(), (Vec2{1, 1}));
  // A frame the sheet lacks keeps the last one, with one warning.
  hero->GetComponent<anim::Animator>()->Play("Jump");
  h.Step(0.02);
  // Two draws follow with a step between them, so the count below shows that the warning is not
  // repeated on each draw.
  std::string before = sr->sprite->name;
  shown();
  h.Step(0.02);
  EXPECT_EQ(shown(), before);
  int warnings = 0;
  for (auto& line : h.log().Lines())
    warnings += line.text.find("no frame \"jump_9\"") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(SpriteSheetTest, BadSheetsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The first frame starts at x 30 and is 8 wide, so it ends at 38 in a picture 32 wide.
  const Case cases[] = {
      {R"({"image": "sprites/hero.png", "frames": {"a": [30, 0, 8, 8]}})", "outside the picture"},
      {R"({"image": "sprites/hero.png", "frames": {"a": [0, 0, 8]}})", "[x, y, width, height]"},
      {R"({"image": "sprites/hero.png", "frames": {"a": [0, 0, 8, 8]}, "speed": 2})",
       "unknown setting \"speed\""},
      {R"({"image": "../hero.png", "frames": {}})", "inside assets"},
      {R"({"image": "sprites/hero.png"})", "needs \"frames\" or \"grid\""},
      {R"({"image": "sprites/none.png", "frames": {}})", "missing picture"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a file of its own, bad0.json to bad5.json.
    std::string name = "sprites/bad" + std::to_string(n++) + ".json";
    Write(name, c.text);
    std::string error;
    EXPECT_EQ(LoadSpriteSheet(dir.string(), name, &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(LoadSpriteSheet(dir.string(), "../etc/passwd", &error), nullptr);
  // Through a layout, a sheet that cannot be loaded fails the whole load, and its reason reaches
  // the caller's error.
  Harness h(dir.string());
  EXPECT_EQ(h.LoadLayout(R"({"name": "X", "components": [
    {"type": "SpriteRenderer", "sheet": "sprites/missing.json"}]})",
                         &error),
            nullptr);
  EXPECT_NE(error.find("missing sheet"), std::string::npos) << error;
}

}  // namespace
}  // namespace kivo::test
