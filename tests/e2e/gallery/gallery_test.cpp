// The gallery scene run in the real app, headless: a driver script taps, types, flips
// toggles, scrolls and uses the store; screenshots in English and Arabic are real pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image_codec.h"
#include "tests/support/child_process.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// The status stays -1 until a run has filled it in, so an unused value cannot pass for success.
struct AppRun {
  int status = -1;
  std::string out, err;
};

// A file that is missing or cannot be opened gives an empty string, not an error; callers notice
// it by checking the content.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test works in its own temporary folder, named after the process and the test, so parallel
// runs do not share a store or output files.
class GalleryApp : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KIVO_BIN_DIR");
    // A failed ASSERT in SetUp skips the test body, and it comes before the path is built because
    // a null pointer is no valid path.
    ASSERT_TRUE(bin) << "KIVO_BIN_DIR is not set";
    app = fs::path(bin) / "kivo";
    ASSERT_TRUE(fs::exists(app)) << app;
    dir = fs::temp_directory_path() /
          ("kivo_e2e_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Failed runs leave their folder behind, and a process number can come round again.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    // After a failure the folder stays, with the script, the output and the pictures for a look at
    // what went wrong.
    if (!HasFailure()) fs::remove_all(dir);
  }

  // kivo --headless --scene Gallery --data-dir <temp> plus the given arguments.
  AppRun Kivo(const std::vector<std::string>& args) {
    // Runs within one test share this data folder, so what one run stores is there for the next.
    std::vector<std::string> all{"--headless",           "--scene", "Gallery",
                                 "--fixed-dt",           "0.016",   "--data-dir",
                                 (dir / "data").string()};
    all.insert(all.end(), args.begin(), args.end());
    AppRun r;
    r.status = RunApp(all, dir / "out.txt", dir / "err.txt");
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    return r;
  }
  // Takes the extra arguments by value, since the script option is put in front of them.
  AppRun Script(const std::string& text, std::vector<std::string> more = {}) {
    fs::path script = dir / "steps.txt";
    // The temporary stream closes at the end of this statement, so the steps are on disk before
    // the app starts.
    std::ofstream(script) << text;
    more.insert(more.begin(), {"--script", script.string()});
    return Kivo(more);
  }

  fs::path app, dir;
};

constexpr const char* kContent = "Canvas/Scroll/Viewport/Content";

TEST_F(GalleryApp, ScriptDrivesEveryKindOfControl) {
  // A std::string, because two literals cannot be joined with +.
  std::string c = kContent;
  std::string shot = (dir / "after.png").string();
  std::string dump = (dir / "store.json").string();
  // The path of a field gives its real value, the Text below it what is drawn: hunter22 has eight
  // characters and shows eight stars. Typing keeps what the field accepts, so 12ab34 becomes 1234
  // and 987654 becomes 9876. The first swipe moves 800 units in 1.2 s to bring the toggles into
  // view; the three fast ones of 1800 units run to the end of the page. The store is dumped after
  // both values are set.
  std::string steps =
      "# taps, typing, toggles, scrolling and the store, against the gallery\n"
      "expect-scene Gallery\n"
      "expect-text Canvas/Header/Title Gallery\n"
      "expect-text " +
      c +
      "/Buttons/ClaimRow/Status Not claimed yet\n"
      "tap " +
      c +
      "/Buttons/ClaimRow/Claim\n"
      "expect-text " +
      c +
      "/Buttons/ClaimRow/Status +100\n"
      // Fields: the limit of 12 characters, the masked password, digits only, a 4-digit PIN.
      "type " +
      c +
      "/Fields/NameRow/Name Abderrahmane Ben Salah\n"
      "expect-text " +
      c +
      "/Fields/NameRow/Name Abderrahmane\n"
      "type " +
      c +
      "/Fields/PasswordRow/Password hunter22\n"
      "expect-text " +
      c +
      "/Fields/PasswordRow/Password hunter22\n"
      "expect-text " +
      c +
      "/Fields/PasswordRow/Password/Text ********\n"
      "type " +
      c +
      "/Fields/NumbersRow/AmountRow/Amount 12ab34\n"
      "expect-text " +
      c +
      "/Fields/NumbersRow/AmountRow/Amount 1234\n"
      "type " +
      c +
      "/Fields/NumbersRow/PinRow/Pin 987654\n"
      "expect-text " +
      c +
      "/Fields/NumbersRow/PinRow/Pin 9876\n"
      "expect-text " +
      c +
      "/Fields/NumbersRow/PinRow/Pin/Text ****\n"
      // The last card lies below the fold until the page is swiped up.
      "expect-hidden " +
      c +
      "/Group/Faded\n"
      // The page may still glide after a swipe: each tap follows the wait for its target.
      "swipe 720 700 720 1500 1.2\n"
      "wait-until-visible " +
      c +
      "/Toggles/Music/Box 5\n"
      "tap " +
      c +
      "/Toggles/Music/Box\n"
      "expect-hidden " +
      c +
      "/Toggles/Music/Box/Tick\n"
      "wait-until-visible " +
      c +
      "/Toggles/Tabs/Closed 5\n"
      "tap " +
      c +
      "/Toggles/Tabs/Closed\n"
      "expect-visible " +
      c +
      "/Toggles/Tabs/Closed/Selected\n"
      "expect-hidden " +
      c +
      "/Toggles/Tabs/New/Selected\n"
      "swipe 720 400 720 2200 0.2\n"
      "swipe 720 400 720 2200 0.2\n"
      "swipe 720 400 720 2200 0.2\n"
      "wait-until-visible " +
      c +
      "/Group/Faded 5\n"
      "store-set galleryVisits 3\n"
      "store-set galleryPlayer Amira\n"
      "store-get galleryPlayer\n"
      "dump-store " +
      dump +
      "\n"
      "screenshot " +
      shot + "\n";
  AppRun r = Script(steps);
  // Fatal, because the dump and the picture read below come from the last steps of the script.
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("galleryPlayer=Amira"), std::string::npos) << r.out;
  // Parsing without exceptions turns an empty or broken dump into a value that is no object, which
  // the next check reports; value() would throw on it.
  auto store = nlohmann::json::parse(Slurp(dump), nullptr, false);
  ASSERT_TRUE(store.is_object()) << Slurp(dump);
  EXPECT_EQ(store.value("galleryVisits", 0), 3);
  EXPECT_EQ(store.value("galleryPlayer", ""), "Amira");
  EXPECT_TRUE(fs::exists(shot));
}

TEST_F(GalleryApp, FailedStepExitsOneAndNamesTheLine) {
  AppRun r = Script(
      "expect-scene Gallery\n"
      "# a title the gallery does not have\n"
      "expect-text Canvas/Header/Title Nowhere\n"
      "screenshot never.png\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("step failed at line 3 \"expect-text Canvas/Header/Title Nowhere\": "
                       "expected text \"Nowhere\", found \"Gallery\""),
            std::string::npos)
      << r.err;
}

// Distinct colours, and the share of pixels unlike the page background (its top-left
// corner is the header, so the background is sampled at the bottom-left).
struct PictureStats {
  size_t colours = 0;
  double nonBackground = 0;
};

// Expects four bytes a pixel, rows from the top down and at least one pixel. For 450x800 the
// bottom-left pixel starts at 799 * 450 * 4 = 1'438'200. Alpha is left out of both figures.
PictureStats Stats(const ImageData& img) {
  std::set<uint32_t> colours;
  size_t base = (static_cast<size_t>(img.height - 1) * img.width) * 4;
  size_t differ = 0;
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    const uint8_t* p = &img.rgba[i];
    // Packs the three channels into one number, so (255, 128, 0) becomes 0xFF8000 and equal
    // colours fall together in the set.
    colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    if (p[0] != img.rgba[base] || p[1] != img.rgba[base + 1] || p[2] != img.rgba[base + 2])
      ++differ;
  }
  // The cast comes before the division; whole numbers would give 0 for any share below one.
  return {colours.size(), static_cast<double>(differ) / (img.width * img.height)};
}

TEST_F(GalleryApp, RendersInEnglishAndArabic) {
  std::vector<ImageData> pictures;
  for (const char* locale : {"EN", "AR"}) {
    SCOPED_TRACE(locale);
    fs::path png = dir / (std::string(locale) + ".png");
    AppRun r = Kivo({"--locale", locale, "--screenshot", png.string(), "--size", "450x800"});
    // Fatal here and at the load below, so that both pictures exist when they are compared by
    // index after the loop.
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    auto img = LoadImageFile(png.string(), &error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, 450);
    EXPECT_EQ(img->height, 800);
    PictureStats s = Stats(*img);
    // Text, pictures and controls: many colours, and most of the screen is not background.
    EXPECT_GT(s.colours, 200u);
    // Of 360'000 pixels, more than 108'000 must differ from the background, which an empty page
    // would not reach.
    EXPECT_GT(s.nonBackground, 0.3);
    pictures.push_back(std::move(*img));
  }
  // The texts follow the locale.
  EXPECT_NE(pictures[0].rgba, pictures[1].rgba);
}

}  // namespace
}  // namespace kivo::test
