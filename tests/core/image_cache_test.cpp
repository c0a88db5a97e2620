/*
 * Checks the picture cache from address to file. The first tests cover the pure naming step, which
 * turns an address or a room id into a path below the cache root or refuses it. The fixture tests
 * then send real downloads through a JsonReader to the scripted server and look at the sprite, the
 * stored file, the request count and the log. The rest cover file permissions and the removal of
 * old files. Answers arrive through callbacks, so a test has to wait for its Result before reading
 * it.
 */
#include "core/image_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/json_reader.h"
#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "tests/core/core_fixture.h"
#include "tests/engine/image/hostile_pictures.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// CacheName is plain text work and needs no server or world. The percent case shows that nothing
// is decoded: %2F stays three characters and does not become a slash, which would change what the
// last part is.
TEST(CacheNames, FollowTheLastPartOfTheAddressWithoutItsExtension) {
  struct Case {
    std::string url;
    std::string name;
  };
  const Case cases[] = {
      {"http://h/media/prize_phone.png", "prize_phone"},
      {"http://h/media/logo.v2.final.jpg", "logo.v2.final"},  // cut at the last dot only
      {"http://h/media/banner", "banner"},                    // no dot: unchanged
      {"http://h/img.d/banner", "banner"},                    // dots of folders do not count
      {"http://h/media/ad.png?v=3", "ad"},                    // the query goes with the extension
      {"http://h/media/a%2Fb.png", "a%2Fb"},
      {"http://h/media/bad\tname\x01.png", "badname"},  // control characters removed
      {"http://h/media/..\\..\\evil.png", "....evil"},  // backslashes removed
  };
  for (const Case& c : cases) EXPECT_EQ(ImageCache::CacheName(c.url), c.name) << c.url;
}

// Names are cleaned first and refused afterwards, so the check in PathOf sees the final text. For
// example "..png" is cut at its last dot to ".", and "..." is cut to "..", and both give no path.
TEST(CacheNames, NamesThatWouldLeaveTheCacheAreRefused) {
  const fs::path root = ImageCache::Root();
  // Addresses whose cache name is empty, "." or "..".
  const std::vector<std::string> urls = {"http://h/media/", "http://h/media/.png", "http://h/..png",
                                         "http://h/...", std::string("http://h/\0.png", 14)};
  // The last address is built with its length of 14 because a plain literal would end at the zero
  // byte. Its last part is the zero byte plus ".png"; cutting the extension and removing the
  // control character leaves an empty name.
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(ImageCache::PathOf("", ImageCache::CacheName(url)).has_value());
  }
  // Room ids become folders: cleaned like file names, refused when nothing usable is left.
  for (std::string id : std::vector<std::string>{"", ".", "..", "/", "\x01", "\\"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(ImageCache::PathOf(ImageCache::RoomFolder("RegularRoom", id), "ad").has_value());
  }
  // Cleaning drops the slashes, so "../../etc" becomes "....etc", one ordinary folder name that
  // cannot climb out of the root.
  auto inside = ImageCache::PathOf(ImageCache::RoomFolder("EndlessRoom", "../../etc"), "passwd");
  ASSERT_TRUE(inside);
  EXPECT_EQ(*inside, root / "EndlessRoom" / "....etc" / "passwd");
  EXPECT_EQ(*ImageCache::PathOf(ImageCache::RoomFolder("RegularRoom", "r-002"), "bb_sahel_tvad"),
            root / "RegularRoom" / "r-002" / "bb_sahel_tvad");
}

class JsonReaderTest : public CoreTest {
 protected:
  JsonReaderTest() { reader = h.world().CreateObject("JsonReader")->AddComponent<JsonReader>(); }

  // The counter tells "not answered yet" from "answered with no picture", since the sprite is null
  // in both cases. It also shows a callback that runs twice.
  struct Result {
    int calls = 0;
    std::shared_ptr<const Sprite> sprite;
  };
  // The callback keeps a reference to the Result, so the Result must stay alive and at the same
  // address until the answer has come.
  JsonReader::SpriteCallback Into(Result& r) {
    return [&r](std::shared_ptr<const Sprite> s) {
      ++r.calls;
      r.sprite = std::move(s);
    };
  }
  bool Wait(Result& r) {
    return h.WaitFor([&] { return r.calls > 0; });
  }
  fs::path InRoot(const std::string& name) { return ImageCache::Root() / name; }

  JsonReader* reader = nullptr;
};

// The picture is served as JPEG but stored as PNG under a name without extension, so the file's
// format has to be read from its bytes and not from its name.
TEST_F(JsonReaderTest, DownloadsOnceStoresPngAndThenServesTheCache) {
  server.On("GET", "/media/photo.jpg", {.body = JpegPicture(), .contentType = "image/jpeg"});
  Result first;
  reader->DownloadImage(server.Url("/media/photo.jpg"), Into(first));
  ASSERT_TRUE(Wait(first));
  ASSERT_TRUE(first.sprite);
  EXPECT_EQ(first.sprite->Width(), 8);
  EXPECT_EQ(first.sprite->Height(), 6);
  EXPECT_FLOAT_EQ(first.sprite->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(first.sprite->pivot.y, 0.5f);
  std::string error;
  auto stored = ImageCache::Read(InRoot("photo"), error);
  ASSERT_TRUE(stored) << error;
  EXPECT_TRUE(ImageCache::IsPng(*stored));
  EXPECT_TRUE(DecodeImage(*stored).has_value());

  // Read back from the cache: no request, and the last-use time moves to now.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(100);
  // The stamp is moved 100 hours back so that a refreshed one cannot be mistaken for the time of
  // the first write.
  fs::last_write_time(InRoot("photo"), old);
  Result second;
  reader->DownloadImage(server.Url("/media/photo.jpg"), Into(second));
  ASSERT_TRUE(Wait(second));
  ASSERT_TRUE(second.sprite);
  // Still one request after two downloads: the second answer came from the file.
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(second.calls, 1);
  // Stamps are written together after the frame, off the main loop.
  EXPECT_TRUE(h.WaitFor(
      [&] { return fs::last_write_time(InRoot("photo")) > old + std::chrono::hours(99); }));
}

// Twenty cards ask for the same stored picture before the test runs a further frame. They must
// share one sprite object, not twenty equal ones, so the pointers themselves are compared.
TEST_F(JsonReaderTest, ACachedPictureIsDecodedOnceForAllItsCards) {
  ASSERT_TRUE(reader->SaveImage("prize", *EncodePng(SolidImage(8, 8, 9, 9, 9))));
  // Sized once and never grown, because each callback refers to its element and a reallocation
  // would leave it dangling.
  std::vector<Result> cards(20);
  for (Result& r : cards) reader->DownloadImage(server.Url("/media/prize.png"), Into(r));
  ASSERT_TRUE(h.WaitFor([&] {
    return std::all_of(cards.begin(), cards.end(), [](const Result& r) { return r.calls > 0; });
  }));
  for (const Result& r : cards) EXPECT_EQ(r.sprite, cards[0].sprite);
  // Needed beside the comparison above, which twenty null sprites would also pass.
  ASSERT_TRUE(cards[0].sprite);
  EXPECT_EQ(pictures::Now().decodes, 1u);
  EXPECT_EQ(server.RequestCount(), 0u);

  // New bytes for the file: the next card decodes them.
  ASSERT_TRUE(reader->SaveImage("prize", *EncodePng(SolidImage(4, 2, 1, 1, 1))));
  Result after;
  reader->DownloadImage(server.Url("/media/prize.png"), Into(after));
  ASSERT_TRUE(Wait(after));
  ASSERT_TRUE(after.sprite);
  // The first picture was 8 wide and the new one is 4, so a width of 4 proves that the shared
  // sprite was not reused after the save.
  EXPECT_EQ(after.sprite->Width(), 4);
}

TEST_F(JsonReaderTest, WithoutSavingNothingIsWritten) {
  server.On("GET", "/media/avatar_3.png", {.body = PngPicture(), .contentType = "image/png"});
  Result r;
  reader->DownloadImageWithoutSaving(server.Url("/media/avatar_3.png"), Into(r));
  ASSERT_TRUE(Wait(r));
  EXPECT_TRUE(r.sprite);
  EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Image Name: avatar_3"));
  EXPECT_FALSE(reader->ImageExists("avatar_3"));
}

// Each failure must call back exactly once with a null sprite and log its own line. Three cases
// fail at the server or in the downloaded bytes, one on an empty address and one on a file already
// in the cache.
TEST_F(JsonReaderTest, FailuresLogTheirLineAndGiveNoPicture) {
  server.On("GET", "/media/missing.png", {.status = 404, .body = "no"});
  server.On("GET", "/media/text.png", {.body = "not a picture", .contentType = "image/png"});
  // 16384 x 16384 grey, a few kilobytes on the wire: refused from its header.
  server.On("GET", "/media/bomb.png",
            {.body = GreyPng(16384, 16384, ZeroStream(1 << 16)), .contentType = "image/png"});
  const std::string corrupt = server.Url("/media/corrupt.png");
  // SaveImage stores these three bytes without decoding them, so the failure shows up only when
  // the picture is used. No route is set for this address, as the cached file is tried first.
  ASSERT_TRUE(reader->SaveImage("corrupt", std::vector<uint8_t>{1, 2, 3}));
  struct Case {
    std::string url;
    std::string line;
  };
  const Case cases[] = {
      {"", "Invalid URL provided."},
      {server.Url("/media/missing.png"), "Failed to download image from " +
                                             server.Url("/media/missing.png") +
                                             ": HTTP/1.1 404 Not Found"},
      {server.Url("/media/text.png"),
       "Failed to download image from " + server.Url("/media/text.png") + ": Texture is null."},
      {corrupt, "Failed to create sprite from texture: " + corrupt},
      {server.Url("/media/bomb.png"),
       "Failed to download image from " + server.Url("/media/bomb.png") + ": Texture is null."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Result r;
    reader->DownloadImage(c.url, Into(r));
    ASSERT_TRUE(Wait(r));
    EXPECT_FALSE(r.sprite);
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.line));
  }
  EXPECT_FALSE(reader->ImageExists("missing"));
  EXPECT_FALSE(reader->ImageExists("text"));
  // A cached file that does not decode goes, so its next use downloads it again.
  EXPECT_FALSE(reader->ImageExists("corrupt"));
  EXPECT_FALSE(reader->ImageExists("bomb"));
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "16384 x 16384 is larger than the 4096 x 4096"));
}

TEST(CacheFiles, FoldersAndFilesAreOwnerOnly) {
  const mode_t old = ::umask(0);  // permissions must not depend on the caller's umask
  // The process id keeps test runs that share the temporary folder apart.
  const fs::path root =
      fs::temp_directory_path() / ("kivo_cache_modes_" + std::to_string(::getpid()));
  Settings saved = Settings::Current();
  Settings s;
  s.Set("imageCacheDir", root.string());
  Settings::Install(s);
  std::string error;
  const fs::path file = root / "RegularRoom" / "r1" / "poster";
  // The result is kept and asserted only after the umask and the settings are back. A failed
  // ASSERT returns at once and would leave both changed for the following tests.
  const bool written = ImageCache::Write(file, std::vector<uint8_t>{1, 2}, error);
  ::umask(old);
  Settings::Install(saved);
  ASSERT_TRUE(written) << error;
  // Masking with perms::all leaves the read, write and execute bits and drops special bits that a
  // folder may inherit.
  auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  for (const fs::path& folder : {root, root / "RegularRoom", root / "RegularRoom" / "r1"})
    EXPECT_EQ(mode(folder), fs::perms::owner_all) << folder;
  EXPECT_EQ(mode(file), fs::perms::owner_read | fs::perms::owner_write);
  fs::remove_all(root);
}

// "..png" is cut to ".", which has no path in the cache. The download still has to deliver its
// sprite; only the saving step is dropped.
TEST_F(JsonReaderTest, AnUnusableNameIsDownloadedButNeverWritten) {
  server.On("GET", "/media/..png", {.body = PngPicture(), .contentType = "image/png"});
  Result r;
  reader->DownloadImage(server.Url("/media/..png"), Into(r));
  ASSERT_TRUE(Wait(r));
  EXPECT_TRUE(r.sprite);
  EXPECT_FALSE(reader->SaveImage("..", std::vector<uint8_t>{1}));
  EXPECT_FALSE(reader->LoadImage("../store").has_value());
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Error saving image ..: "));
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Error loading image ../store: "));
  EXPECT_FALSE(fs::exists(ImageCache::Root().parent_path() / "store"));
}

// The ages of 49 and 47 hours lie on either side of the limit: the first file goes and the second
// stays. The other two are just as old as the removed one but are kept, one for its missing
// extension and one for lying in a room's folder.
TEST_F(JsonReaderTest, CleanUpRemovesOnlyOldPngFilesOfTheRoot) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(49);
  const auto recent = fs::file_time_type::clock::now() - std::chrono::hours(47);
  const std::vector<uint8_t> bytes{1};
  struct File {
    fs::path path;
    fs::file_time_type time;
    bool kept;
  };
  const fs::path root = ImageCache::Root();
  const File files[] = {
      {root / "old.png", old, false},
      {root / "recent.png", recent, true},
      {root / "old_cached", old, true},  // cache names carry no extension
      {root / "RegularRoom" / "r1" / "old.png", old, true},
  };
  std::string error;
  for (const File& f : files) {
    ASSERT_TRUE(ImageCache::Write(f.path, bytes, error)) << error;
    // Writing gives the file the current time, so the age has to be set afterwards.
    fs::last_write_time(f.path, f.time);
  }
  reader->CleanUpUnusedImages();
  for (const File& f : files) EXPECT_EQ(fs::exists(f.path), f.kept) << f.path;
  EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Deleting image: " + (root / "old.png").string()));
}

}  // namespace
}  // namespace kivo::test
