// The first-start walkthrough in the real app, headless: the introduction, the language
// switched to Arabic and back, the guest entry and every page of the menu, with a screenshot of
// each screen in English and Arabic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/image/image_codec.h"
#include "tests/support/child_process.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every screen of the walk, shot in both languages.
const char* const kScreens[] = {
    "intro_1",     "intro_2", "intro_3",     "login",   "signup_1",     "forgot_password",
    "guest_panel", "main",    "main_closed", "menu",    "play_to_earn", "shop",
    "referral",    "wheel",   "scratch",     "winners", "history",      "profile_guest"};

TEST(Walkthrough, FirstStartInEnglishAndArabic) {
  const char* bin = std::getenv("KIVO_BIN_DIR");
  ASSERT_TRUE(bin) << "KIVO_BIN_DIR is not set";
  fs::path app = fs::path(bin) / "kivo";
  ASSERT_TRUE(fs::exists(app)) << app;
  fs::path dir = fs::temp_directory_path() / ("kivo_e2e_navigation_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "shots");
  fs::create_directories(dir / "data");

  // A token left by an earlier sign-in, which the guest entry must remove.
  std::ofstream(dir / "steps.script") << "store-set token stale-token\n"
                                      << Slurp(KIVO_WALKTHROUGH_SCRIPT);
  int status = RunApp({"--headless", "--fixed-dt", "0.016", "--size", "450x800", "--scene", "Auth",
                       "--data-dir", "data", "--script", "steps.script"},
                      dir / "out.txt", dir / "err.txt", dir);
  std::string out = Slurp(dir / "out.txt"), err = Slurp(dir / "err.txt");
  ASSERT_EQ(status, 0) << out << err;

  // After the introduction it is marked as seen; after the guest entry the token is gone and
  // the mark is kept.
  size_t guest = out.find("token=");
  ASSERT_NE(guest, std::string::npos) << out;
  EXPECT_EQ(out.substr(guest, out.find('\n', guest) - guest), "token=");
  EXPECT_NE(out.find("firstTimeUser=1", guest), std::string::npos) << out;

  for (const char* screen : kScreens) {
    std::optional<ImageData> shots[2];
    for (int i = 0; i < 2; ++i) {
      std::string file =
          (dir / "shots" / ((i ? "ar_" : "en_") + std::string(screen) + ".png")).string();
      std::string error;
      shots[i] = LoadImageFile(file, &error);
      ASSERT_TRUE(shots[i]) << file << ": " << error;
      EXPECT_EQ(shots[i]->width, 450) << file;
      EXPECT_EQ(shots[i]->height, 800) << file;
    }
    EXPECT_NE(shots[0]->rgba, shots[1]->rgba) << screen << " looks the same in both languages";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace kivo::test
