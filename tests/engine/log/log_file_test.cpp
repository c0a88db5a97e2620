// The player's log: the whole log in an owner-only, rotated file, a quiet terminal.
#include "engine/runtime/log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kivo {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

class LogFileTest : public ::testing::Test {
 protected:
  LogFileTest() : dir_(fs::temp_directory_path() / ("kivo-log-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
  }
  ~LogFileTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(LogFileTest, OwnerOnlyRedactedAndRotated) {
  auto file = RotatingLogFile::Open(dir_ / "logs" / "kivo.log", 200, 2);
  ASSERT_TRUE(file);
  int id = log::AddSink(file);
  log::SetConsoleEnabled(false);
  log::Info(R"(sign-in answer {"token":"kv1_secret","client":{}})");
  log::Info("saved");
  EXPECT_EQ(Mode(dir_ / "logs"), 0700u);
  EXPECT_EQ(Mode(dir_ / "logs" / "kivo.log"), 0600u);
  std::string text = Read(dir_ / "logs" / "kivo.log");
  EXPECT_EQ(text.find("kv1_secret"), std::string::npos);
  EXPECT_NE(text.find("[info] saved\n"), std::string::npos);

  // Past 200 bytes the file moves to .1, .1 to .2, and the oldest goes.
  for (int i = 0; i < 40; ++i) log::Warning("line " + std::to_string(i) + " of a long run");
  log::RemoveSink(id);
  log::SetConsoleEnabled(true);
  EXPECT_TRUE(fs::exists(dir_ / "logs" / "kivo.log.1"));
  EXPECT_TRUE(fs::exists(dir_ / "logs" / "kivo.log.2"));
  EXPECT_FALSE(fs::exists(dir_ / "logs" / "kivo.log.3"));
  for (const char* name : {"kivo.log", "kivo.log.1", "kivo.log.2"}) {
    EXPECT_LE(fs::file_size(dir_ / "logs" / name), 200u) << name;
    EXPECT_EQ(Mode(dir_ / "logs" / name), 0600u) << name;
  }
  EXPECT_NE(Read(dir_ / "logs" / "kivo.log").find("line 39 of a long run"), std::string::npos);
}

TEST(ConsoleLogSink, ShowsWarningsAndErrorsUnlessVerbose) {
  struct Case {
    LogLevel least;
    const char* expected;
  } cases[] = {{LogLevel::Warning, "[warning] w\n[error] e\n"},
               {LogLevel::Info, "[info] i\n[warning] w\n[error] e\n"}};
  for (const Case& c : cases) {
    ConsoleLogSink sink(c.least);
    ::testing::internal::CaptureStderr();
    sink.Write({LogLevel::Info, "i"});
    sink.Write({LogLevel::Warning, "w"});
    sink.Write({LogLevel::Error, "e"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
  }
}

}  // namespace
}  // namespace kivo
