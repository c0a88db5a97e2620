/*
 * Checks a key-value store kept on disk: typed reads, what survives a close or a kill, recovery
 * from an unusable file, file modes and the default folder. The fixture makes a fresh temporary
 * root for a test and points the store at a subfolder that does not exist yet, so opening has to
 * create it. What was stored is checked by opening the same folder with another LocalStore. Two
 * tests write from a forked child that kills itself, since only a process ended without
 * destructors shows what the save calls alone made durable.
 */
#include "engine/store/local_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/runtime/log.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

class LocalStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string that ends in them, and the
    // real folder name is read back from the same string.
    std::string tmpl = (fs::temp_directory_path() / "kivo-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    dir_ = (root_ / "data").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  // Worked out without opening a store, so a test can put something in the file's place before the
  // first open.
  std::string FilePath() const { return (fs::path(dir_) / LocalStore::kFileName).string(); }

  // A path that cannot be opened reads as an empty string, not as an error.
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void WriteFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes can be read
    // back as soon as the function returns. Earlier content is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Gives the nine permission bits only. If stat fails, the zeroed struct makes the result 0, so
  // the caller's comparison fails as well.
  static unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  }

  fs::path root_;
  std::string dir_;
};

TEST_F(LocalStoreTest, TypesAbsentKeysAndTypeChanges) {
  LocalStore store(dir_);
  EXPECT_TRUE(store.Persistent());
  EXPECT_EQ(store.GetString("token"), "");
  EXPECT_EQ(store.GetInt("level"), 0);
  EXPECT_EQ(store.GetFloat("volume"), 0.0f);
  EXPECT_EQ(store.GetString("token", "none"), "none");
  EXPECT_EQ(store.GetInt("level", 7), 7);
  // Reading with a default does not store that default.
  EXPECT_FALSE(store.HasKey("token"));

  store.SetString("token", "abc");
  store.SetInt("level", -3);
  store.SetFloat("volume", 0.1f);
  EXPECT_EQ(store.GetString("token"), "abc");
  EXPECT_EQ(store.GetInt("level"), -3);
  EXPECT_EQ(store.GetFloat("volume"), 0.1f);
  EXPECT_TRUE(store.HasKey("level"));

  // Reading another type gives the default; setting another type replaces the value.
  EXPECT_EQ(store.GetInt("token"), 0);
  EXPECT_EQ(store.GetString("level"), "");
  EXPECT_EQ(store.GetFloat("level", 2.5f), 2.5f);
  store.SetString("level", "5");
  // The text "5" is not turned into a number, and the earlier -3 is gone: a key holds one value of
  // one type.
  EXPECT_EQ(store.GetInt("level"), 0);
  EXPECT_EQ(store.GetString("level"), "5");
}

TEST_F(LocalStoreTest, ReopenKeepsValuesTypesAndDeletes) {
  // Quotes, separators and multi-byte UTF-8 have to come back byte for byte.
  const std::string text = "r1,r2,\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85;{\"score\":10}";
  {
    LocalStore store(dir_);
    store.SetString("userScoreRequests", text);
    store.SetInt("Kivocoins", 2147483647);
    // One third has no exact binary form and is compared exactly below, so any rounding on the way
    // to disk would show.
    store.SetFloat("ratio", 1.0f / 3.0f);
    store.SetString("gone", "x");
    ASSERT_TRUE(store.Save());
    // Deleted after the Save, so this too reaches the disk only when the store closes.
    store.DeleteKey("gone");
    store.SetInt("unsaved", 1);  // not saved: written by the clean shutdown below
  }
  {
    LocalStore store(dir_);
    EXPECT_EQ(store.GetString("userScoreRequests"), text);
    EXPECT_EQ(store.GetInt("Kivocoins"), 2147483647);
    EXPECT_EQ(store.GetFloat("ratio"), 1.0f / 3.0f);
    EXPECT_EQ(store.GetInt("unsaved"), 1);
    EXPECT_FALSE(store.HasKey("gone"));
    // The delete and the set after it go into one save, in order, so only the later key is left.
    store.DeleteAll();
    store.SetInt("firstTimeUser", 1);
    ASSERT_TRUE(store.Save());
  }
  LocalStore store(dir_);
  EXPECT_EQ(store.Keys(), std::vector<std::string>{"firstTimeUser"});
}

TEST_F(LocalStoreTest, SavedWritesSurviveAKilledProcess) {
  // The parent opens its own store only after the child has ended, so no open handle is carried
  // across the fork.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LocalStore store(dir_);
    store.SetString("roomIds", "r1,");
    store.SetInt("Kivocoins", 40);
    store.Save();
    // Closing the store would write this value, but SIGKILL lets no destructor run, so it must be
    // missing afterwards.
    store.SetString("notSaved", "lost");
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms that the child got as far as the kill and did not leave through _exit.
  ASSERT_TRUE(WIFSIGNALED(status));

  LocalStore store(dir_);
  EXPECT_EQ(store.GetString("roomIds"), "r1,");
  EXPECT_EQ(store.GetInt("Kivocoins"), 40);
  EXPECT_FALSE(store.HasKey("notSaved"));
}

// With grouped saves a frame's Saves share the commit at its end; SaveNow stays immediate.
TEST_F(LocalStoreTest, GroupedSavesAreDurableAtTheEndOfTheirFrameAndSaveNowAtOnce) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // A failed check inside the child would not reach the parent's test result, so the child reports
  // by exit code: 2 if a grouped save was visible too early, 3 if EndFrame failed.
  if (child == 0) {
    LocalStore store(dir_);
    store.GroupSaves(true);
    store.SetString("roomIds", "r1,");
    store.Save();
    store.SetInt("Kivocoins", 40);
    store.Save();
    {
      LocalStore reader(dir_);  // nothing is on disk before the frame ends
      if (reader.HasKey("roomIds")) ::_exit(2);
    }
    if (!store.EndFrame()) ::_exit(3);
    store.SetString("asked", "saved by the SaveNow below");
    store.Save();
    store.SetString("userKivocoinsHistory", "+5;");
    // No EndFrame follows, so whatever is found from this second group was committed here.
    store.SaveNow();
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);

  LocalStore store(dir_);
  EXPECT_EQ(store.GetString("roomIds"), "r1,");
  EXPECT_EQ(store.GetInt("Kivocoins"), 40);
  EXPECT_EQ(store.GetString("userKivocoinsHistory"), "+5;");
  // SaveNow commits every pending change, the frame's asked-for ones too.
  EXPECT_EQ(store.GetString("asked"), "saved by the SaveNow below");
}

TEST_F(LocalStoreTest, UnusableFileIsMovedAsideAndStoreStartsEmpty) {
  // One way to spoil the store's place on disk. The function pointer takes only lambdas without
  // captures, so the paths are passed in.
  struct Case {
    const char* what;
    void (*spoil)(const std::string& dir, const std::string& file);
  };
  const Case cases[] = {
      {"not a database", [](const std::string&,
                            const std::string& file) { WriteFile(file, std::string(8192, 'x')); }},
      {"damaged pages",
       [](const std::string& dir, const std::string& file) {
         {
           // Writes a real database with enough keys to fill several pages, then closes it so that
           // all of it is in the main file.
           LocalStore store(dir);
           for (int i = 0; i < 500; ++i) store.SetString("key" + std::to_string(i), "value");
         }
         std::string bytes = ReadFile(file);
         ASSERT_GT(bytes.size(), 8192u);
         // The first 4096 bytes, header included, stay intact, so the file still begins like a
         // database and the damage lies further in. The pattern runs 0, 7, 14 and so on, cut to
         // one byte.
         for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
         WriteFile(file, bytes);
       }},
      {"a folder in the file's place",
       [](const std::string&, const std::string& file) {
         fs::create_directories(fs::path(file) / "inside");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the file set aside by the previous case, which the search below would otherwise
    // find.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.spoil(dir_, FilePath());
    // A folder has no bytes to compare, so that case is checked by the subfolder inside it.
    const bool wasFolder = fs::is_directory(FilePath());
    const std::string before = wasFolder ? "" : ReadFile(FilePath());

    // Has to exist before the store opens, since the move is logged during opening.
    LogCapture capture;
    {
      LocalStore store(dir_);
      EXPECT_TRUE(store.Persistent());
      EXPECT_TRUE(store.Keys().empty());
      store.SetInt("fresh", 1);
      EXPECT_TRUE(store.Save());
    }
    // Opens once more to show that the replacement file is itself sound and is not set aside in
    // turn.
    EXPECT_EQ(LocalStore(dir_).GetInt("fresh"), 1);

    // The old file is kept under a new name, which the log gives.
    std::string moved;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      // The database's -wal and -shm companions may carry the same mark; skipping them leaves the
      // main file's new name.
      if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        moved = e.path().string();
    }
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, moved));
    if (wasFolder) {
      EXPECT_TRUE(fs::is_directory(fs::path(moved) / "inside"));
    } else {
      EXPECT_EQ(ReadFile(moved), before);
    }
  }
}

TEST_F(LocalStoreTest, ASymbolicLinkInTheFilesPlaceIsNeverFollowed) {
  const fs::path target = root_ / "elsewhere.db";
  WriteFile(target, "precious");
  // Differs from the 0600 the store gives its own files, so a mode change made through the link
  // would show.
  fs::permissions(target, fs::perms(0644));
  fs::create_directories(dir_);
  fs::create_symlink(target, FilePath());
  LogCapture capture;
  {
    LocalStore store(dir_);
    EXPECT_TRUE(store.Persistent());
    store.SetInt("fresh", 1);
    EXPECT_TRUE(store.Save());
  }
  // The link's target kept its bytes and its mode; the store is a file of its own.
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0644));
  // symlink_status looks at the entry itself, so a link still in place would not pass as a regular
  // file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(FilePath())));
  EXPECT_EQ(LocalStore(dir_).GetInt("fresh"), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "symbolic link"));
}

TEST_F(LocalStoreTest, FolderWithoutRoomWorksFromMemory) {
  // No folder can be made beneath a plain file, whatever rights the test runs with, unlike a
  // folder that is merely write-protected.
  WriteFile(root_ / "plain-file", "");
  LogCapture capture;
  LocalStore store((root_ / "plain-file" / "kivo").string());
  EXPECT_FALSE(store.Persistent());
  store.SetString("nickname", "sam");
  EXPECT_EQ(store.GetString("nickname"), "sam");
  // Values can still be read back, but Save answers false because nothing became durable.
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "memory only"));
}

TEST_F(LocalStoreTest, FolderAndFilesAreOwnerOnly) {
  // With a mask of 0, a file or folder made with wide default permissions would keep them all and
  // fail the checks. The mask belongs to the whole process, so it is put back at the end.
  const mode_t old = ::umask(0);  // permissions must not depend on the caller's umask
  const std::string nested = (root_ / "xdg" / "kivo").string();
  {
    LocalStore store(nested);
    store.SetInt("x", 1);
    ASSERT_TRUE(store.Save());
    // Both missing levels are made by the store, and the outer one must be as closed as the inner.
    EXPECT_EQ(Mode(root_ / "xdg"), 0700u);
    EXPECT_EQ(Mode(nested), 0700u);
    EXPECT_EQ(Mode(store.FilePath()), 0600u);
    // Checked while the store is open, because the -wal file normally goes when the last
    // connection closes.
    EXPECT_EQ(Mode(store.FilePath() + "-wal"), 0600u);
  }
  ::umask(old);
}

// The environment is shared by the whole process, so both variables are copied first. The copies
// matter because setenv may invalidate what getenv returned; later the old pointer only tells
// whether the variable was set.
TEST(DefaultDataDirTest, FollowsXdgDataHome) {
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  const char* xdg = getenv("XDG_DATA_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  ::setenv("HOME", "/home/p", 1);

  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(DefaultDataDir(), "/data/xdg/kivo");
  ::setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(DefaultDataDir(), "/home/p/.local/share/kivo");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultDataDir(), "/home/p/.local/share/kivo");

  ::setenv("HOME", home.c_str(), 1);
  if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
}  // namespace kivo
