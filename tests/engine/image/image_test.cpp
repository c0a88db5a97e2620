/*
 * Checks the picture codec and two caches of decoded pictures. Codec tests turn pixels into PNG or
 * JPEG bytes and back, and give DecodeImage and PngDecodes crafted headers and streams whose
 * refusal has to come with a reason. Sprite cache tests load pictures by path below a temporary
 * folder, and the pictures tests keep decoded files under a byte budget. The decode budget, the
 * settings and both caches outlive a single test, so tests reset, restore or clear them around
 * their own work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"
#include "tests/engine/image/hostile_pictures.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace kivo {
namespace {
namespace fs = std::filesystem;

// Six pixels with alpha from 0 to 255. The third is blue with alpha 0, so a codec that drops or
// scales colour by alpha changes the bytes and fails the round trip.
ImageData Pattern() {
  ImageData image;
  image.width = 3;
  image.height = 2;
  image.rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 255};
  image.version = 1;
  return image;
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixelInMemoryAndOnDisk) {
  ImageData original = Pattern();
  auto bytes = EncodePng(original);
  ASSERT_TRUE(bytes);
  auto decoded = DecodeImage(*bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->rgba, original.rgba);

  fs::path file = fs::temp_directory_path() / ("kivo_image_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(SavePng(original, file.string()));
  auto loaded = LoadImageFile(file.string());
  fs::remove(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->rgba, original.rgba);
}

TEST(ImageCodec, DecodesJpeg) {
  ImageData solid = SolidImage(16, 16, 200, 40, 90);
  std::vector<uint8_t> jpeg;
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &jpeg, 16, 16, 4, solid.rgba.data(), 95);
  auto decoded = DecodeImage(jpeg);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 16);
  // JPEG is lossy, hence the tolerance of 4. It carries no alpha, so the decoder has to fill in
  // 255.
  EXPECT_NEAR(decoded->rgba[0], 200, 4);
  EXPECT_NEAR(decoded->rgba[1], 40, 4);
  EXPECT_NEAR(decoded->rgba[2], 90, 4);
  EXPECT_EQ(decoded->rgba[3], 255);
}

TEST(ImageCodec, BadInputIsAnAbsentResultWithAReason) {
  LogCapture capture;
  std::string error;
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(DecodeImage(junk, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DecodeImage({}, &error));
  EXPECT_FALSE(LoadImageFile("/nonexistent/kivo.png", &error));
  EXPECT_NE(error.find("/nonexistent/kivo.png"), std::string::npos);
  ImageData inconsistent;
  inconsistent.width = 4;
  inconsistent.height = 4;  // no pixels
  EXPECT_FALSE(EncodePng(inconsistent, &error));
}

// The span borrows the string's bytes. A temporary passed in lasts until the end of the full
// expression, which covers a decode call but not a span kept in a variable.
std::span<const uint8_t> View(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

TEST(ImageCodec, HostilePicturesAreRefusedBeforeTheyCostMemory) {
  LogCapture capture;
  DecodeLimits small;
  small.maxWidth = 200;
  small.maxHeight = 100;
  struct Case {
    std::string name;
    std::string bytes;
    DecodeLimits limits;
    std::string reason;
  };
  // A row is one filter byte plus its pixels, so 64 x 64 grey is 65 * 64 = 4160 bytes and a stream
  // of 4161 is one too many. 4097 x 1 is one over the default width, and 201 x 50 breaks only the
  // width cap of 200.
  const Case cases[] = {
      // 16384 x 16384 grey: 256 MiB of pixels, 1 GiB as RGBA, from a few bytes on the wire.
      {"huge PNG",
       test::GreyPng(16384, 16384, test::ZeroStream(1 << 16)),
       {},
       "larger than the 4096 x 4096"},
      {"huge JPEG", test::JpegFrame(60000, 60000), {}, "larger than the 4096 x 4096"},
      {"one side too long", test::HonestGreyPng(4097, 1), {}, "larger than"},
      {"over a smaller cap", test::HonestGreyPng(201, 50), small, "larger than the 200 x 100"},
      // 64 x 64 declared, a gigabyte of zeros behind it.
      {"inflation bomb",
       test::GreyPng(64, 64, test::ZeroStream(size_t{1} << 30)),
       {},
       "larger than its header declares"},
      {"one byte more than declared",
       test::GreyPng(64, 64, test::ZeroStream(65 * 64 + 1)),
       {},
       "larger than its header declares"},
      {"zero width", test::GreyPng(0, 64, test::ZeroStream(64)), {}, "impossible size"},
      {"not a picture", "GIF89a....", {}, "not a PNG or JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The peak is remembered across decodes, so without this reset an earlier decode could make
    // the zero check below fail.
    ResetDecodeBudgetPeak();
    std::string error;
    EXPECT_FALSE(DecodeImage(View(c.bytes), c.limits, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, error));
    // Refused before any pixel buffer: nothing of the budget was even reserved.
    EXPECT_EQ(DecodeBudgetNow().peak, 0u);
  }
  // Within the caps the same shapes decode.
  auto fine = DecodeImage(View(test::HonestGreyPng(200, 100)), small);
  // 200 x 100 meets both caps exactly, so the caps are inclusive.
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->width, 200);
  EXPECT_TRUE(DecodeImage(View(test::HonestGreyPng(64, 64))));
}

// A grey 8-bit PNG with any chunks between its header and its end.
std::string GreyPngOf(uint32_t width, uint32_t height, bool interlaced,
                      const std::vector<std::pair<const char*, std::string>>& chunks,
                      uint8_t colourType = 0) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  test::PutBigEndian32(ihdr, width);
  test::PutBigEndian32(ihdr, height);
  // Built from a character list because a plain C string would end at the first NUL. The bytes are
  // bit depth, colour type, compression, filter and interlace.
  ihdr += std::string(
      {'\x08', static_cast<char>(colourType), '\0', '\0', static_cast<char>(interlaced ? 1 : 0)});
  test::PngChunk(png, "IHDR", ihdr);
  for (const auto& [type, data] : chunks) test::PngChunk(png, type, data);
  return png;
}

std::string Deflated(const std::string& raw) {
  // compressBound gives room for the worst case. compress then overwrites size with the bytes
  // really used, and the resize cuts off the rest.
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           raw.size());
  out.resize(size);
  return out;
}

TEST(ImageCodec, TheCheckWithoutPixelsAgreesWithTheDecoder) {
  LogCapture capture;
  // Ends in an IEND chunk of 12 bytes: length, type and checksum, with no data. The "no end" case
  // drops exactly those, and dropping 20 also takes the checksum of IDAT and the last 4 bytes of
  // its data.
  const std::string honest = test::HonestGreyPng(64, 64);
  const std::string rows = std::string(65 * 4, '\0');
  std::string badFilter = rows;
  // Byte 130 opens the third row of 65 bytes and holds its filter type. PNG defines 0 to 4, so 7
  // has no meaning.
  badFilter[65 * 2] = 7;
  // 5 x 3 interlaced: its seven passes hold 22 bytes of rows.
  const std::string interlacedRows(22, '\0');
  struct Case {
    std::string name;
    std::string bytes;
    bool decodes;
  };
  // For 5 x 3 the interlace passes take 2 + 2 + 0 + 2 + 4 + 6 + 6 = 22 bytes, filter bytes
  // included; the third is empty because it starts at the fifth row. The plain data holds four
  // rows, 260 bytes, so a declared height of 5 leaves it 65 bytes short. Colour type 3 needs a
  // PLTE chunk, and the capital first letter of ZZZZ marks a chunk that a decoder may not skip.
  const Case cases[] = {
      {"honest grey", honest, true},
      {"encoded colours",
       [] {
         auto png = EncodePng(Pattern());
         return std::string(png->begin(), png->end());
       }(),
       true},
      {"interlaced", GreyPngOf(5, 3, true, {{"IDAT", Deflated(interlacedRows)}, {"IEND", ""}}),
       true},
      {"data in two chunks",
       GreyPngOf(64, 4, false,
                 {{"IDAT", Deflated(rows).substr(0, 5)},
                  {"IDAT", Deflated(rows).substr(5)},
                  {"IEND", ""}}),
       true},
      {"interlaced one byte short",
       GreyPngOf(5, 3, true, {{"IDAT", Deflated(interlacedRows.substr(1))}, {"IEND", ""}}), false},
      {"one byte more than declared", test::GreyPng(64, 64, test::ZeroStream(65 * 64 + 1)), false},
      {"one row short", GreyPngOf(64, 5, false, {{"IDAT", Deflated(rows)}, {"IEND", ""}}), false},
      {"unknown row filter", GreyPngOf(64, 4, false, {{"IDAT", Deflated(badFilter)}, {"IEND", ""}}),
       false},
      {"no end", honest.substr(0, honest.size() - 12), false},
      {"cut inside its data", honest.substr(0, honest.size() - 20), false},
      {"no data", GreyPngOf(64, 4, false, {{"IEND", ""}}), false},
      {"palette without its palette",
       GreyPngOf(64, 4, false, {{"IDAT", Deflated(rows)}, {"IEND", ""}}, 3), false},
      {"unknown critical chunk",
       GreyPngOf(64, 4, false, {{"ZZZZ", "x"}, {"IDAT", Deflated(rows)}, {"IEND", ""}}), false},
      {"huge", test::GreyPng(16384, 16384, test::ZeroStream(1 << 16)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(DecodeImage(View(c.bytes), {}).has_value(), c.decodes);
    EXPECT_EQ(PngDecodes(View(c.bytes), {}, &error), c.decodes) << error;
    if (!c.decodes) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(ImageCodec, TheCapsAreSettings) {
  // Settings are process-wide, so the old ones go back as soon as the limits are read, before
  // anything is checked.
  Settings saved = Settings::Current();
  Settings s;
  s.Set("maxPictureWidth", "300");
  s.Set("maxPictureHeight", "20");
  s.Set("pictureDecodeBudget", "1000000");
  Settings::Install(s);
  DecodeLimits l = DecodeLimits::FromSettings();
  Settings::Install(saved);
  EXPECT_EQ(l.maxWidth, 300);
  EXPECT_EQ(l.maxHeight, 20);
  EXPECT_EQ(l.budgetBytes, 1000000u);
  EXPECT_EQ(DecodeLimits::FromSettings().maxWidth, 4096);
}

TEST(ImageCodec, DecodesInFlightShareOneBudget) {
  LogCapture capture;
  const std::string picture = test::HonestGreyPng(512, 512);
  auto header = ReadImageHeader(View(picture));
  ASSERT_TRUE(header);
  auto cost = DecodeCost(*header, picture.size(), {});
  ASSERT_TRUE(cost);
  // Room for one decode and a half: eight threads must take turns.
  DecodeLimits limits;
  limits.budgetBytes = *cost + *cost / 2;
  ResetDecodeBudgetPeak();
  std::atomic<int> decoded{0};
  std::vector<std::thread> threads;
  // The threads read picture and limits by reference, so both must stay unchanged until the joins.
  // The limit is lowered only afterwards.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (auto image = DecodeImage(View(picture), limits); image && image->width == 512) ++decoded;
    });
  for (auto& t : threads) t.join();
  // A full budget makes a decode wait, not fail, so all eight succeed.
  EXPECT_EQ(decoded.load(), 8);
  // Two decodes together need 2 * cost, over the 1.5 * cost allowed, so a peak within the limit
  // shows that no two held their full share at once.
  EXPECT_LE(DecodeBudgetNow().peak, limits.budgetBytes);
  EXPECT_EQ(DecodeBudgetNow().inUse, 0u);

  // A picture that needs more than the whole budget never decodes.
  limits.budgetBytes = *cost - 1;
  std::string error;
  // One byte below the cost, waiting could never help, so the call has to give up with a reason.
  EXPECT_FALSE(DecodeImage(View(picture), limits, &error));
  EXPECT_NE(error.find("more than the budget"), std::string::npos) << error;
}

// Lays out own.png among the assets and panel.png only under generated, with its border and pivot
// in a JSON file beside it.
class SpriteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kivo_sprites_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    fs::create_directories(dir / "generated/sprites");
    ASSERT_TRUE(SavePng(SolidImage(4, 2, 255, 0, 0), (dir / "sprites/own.png").string()));
    ASSERT_TRUE(
        SavePng(SolidImage(6, 6, 0, 0, 255), (dir / "generated/sprites/panel.png").string()));
    std::ofstream(dir / "generated/sprites/panel.json")
        << R"({"border": [1, 2, 3, 4], "pivot": [0, 1]})";
    // The folder is named by process, not by test, so tests in one process reuse the same paths. A
    // sprite left in the cache would answer for the files just written.
    ClearSpriteCache();
  }
  void TearDown() override {
    ClearSpriteCache();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(SpriteCacheTest, FindsPicturesInAssetsThenGeneratedAndSharesThem) {
  auto own = LoadSpriteFrom(dir.string(), "sprites/own.png");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Width(), 4);
  EXPECT_EQ(own->Height(), 2);
  EXPECT_EQ(own->pivot, (Vec2{0.5f, 0.5f}));
  EXPECT_FALSE(own->border.Any());
  EXPECT_EQ(LoadSpriteFrom(dir.string(), "sprites/own.png"), own);

  auto panel = LoadSpriteFrom(dir.string(), "sprites/panel.png");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->Width(), 6);
  // The JSON border [1, 2, 3, 4] is read as left, bottom, right, top.
  EXPECT_EQ(panel->border.left, 1);
  EXPECT_EQ(panel->border.bottom, 2);
  EXPECT_EQ(panel->border.right, 3);
  EXPECT_EQ(panel->border.top, 4);
  EXPECT_EQ(panel->pivot, (Vec2{0, 1}));
}

TEST_F(SpriteCacheTest, MissingOrEscapingPathsGiveNoSpriteAndSayWhy) {
  LogCapture capture;
  for (const std::string path : {"sprites/none.png", "../outside.png", "/etc/passwd", ""}) {
    std::string error;
    EXPECT_FALSE(LoadSpriteFrom(dir.string(), path, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

TEST_F(SpriteCacheTest, PicturesNobodyHoldsGoLeastRecentlyUsedFirst) {
  // 16 x 16 pictures hold 1 KiB of pixels each.
  for (const char* name : {"a", "b", "c"})
    ASSERT_TRUE(SavePng(SolidImage(16, 16, 9, 9, 9),
                        (dir / "sprites" / (std::string(name) + ".png")).string()));
  auto shown = LoadSpriteFrom(dir.string(), "sprites/own.png");
  // A copy with other borders shares the pixels: they stay cached with it.
  auto bordered = WithBorder(LoadSpriteFrom(dir.string(), "sprites/panel.png"), {1, 1, 1, 1});
  // Weak pointers watch without holding: once each statement ends, the cache alone keeps these
  // three alive, and expired() tells when it lets go.
  std::weak_ptr<const Sprite> a = LoadSpriteFrom(dir.string(), "sprites/a.png");
  std::weak_ptr<const Sprite> b = LoadSpriteFrom(dir.string(), "sprites/b.png");
  std::weak_ptr<const Sprite> c = LoadSpriteFrom(dir.string(), "sprites/c.png");
  LoadSpriteFrom(dir.string(), "sprites/b.png");  // b is the latest used

  // The three unheld pictures take 3072 bytes and 1024 may stay. The order of last use is a, c, b,
  // so a and c go and b remains.
  ReleaseUnusedSprites(1024);
  EXPECT_TRUE(a.expired());
  EXPECT_TRUE(c.expired());
  EXPECT_FALSE(b.expired());
  EXPECT_EQ(LoadSpriteFrom(dir.string(), "sprites/own.png"), shown);
  // Compared by image, because the bordered copy is a different Sprite that shares the panel's
  // pixels.
  EXPECT_EQ(LoadSpriteFrom(dir.string(), "sprites/panel.png")->image, bordered->image);

  ReleaseUnusedSprites(0);
  EXPECT_TRUE(b.expired());
  auto again = LoadSpriteFrom(dir.string(), "sprites/a.png");  // decoded anew when named again
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 16);
}

TEST_F(SpriteCacheTest, ADownloadedPictureMakesRoomFromClosedScreensPictures) {
  // Over the allowance kept for screens to come: 600 x 600 is 1.4 MB of pixels.
  ASSERT_TRUE(SavePng(SolidImage(600, 600, 1, 1, 1), (dir / "sprites/big.png").string()));
  std::weak_ptr<const Sprite> closed = LoadSpriteFrom(dir.string(), "sprites/big.png");
  auto shown = LoadSpriteFrom(dir.string(), "sprites/own.png");
  // Still cached although nobody holds it, and loading own.png did not push it out. Without this
  // check, the expiry below would say nothing about the download.
  ASSERT_FALSE(closed.expired());

  pictures::Clear();
  const fs::path file = dir / "downloaded";
  ASSERT_TRUE(SavePng(SolidImage(8, 8, 3, 3, 3), file.string()));
  auto loading = pictures::Load(file.string(), "downloaded", DecodeLimits{});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!loading->done.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The load finishes on its own time, so its sprite is read only once done is set. The deadline
  // above turns a hang into a failure here.
  ASSERT_TRUE(loading->done.load());
  EXPECT_TRUE(loading->sprite);
  EXPECT_TRUE(closed.expired());
  EXPECT_EQ(LoadSpriteFrom(dir.string(), "sprites/own.png"), shown);
  pictures::Clear();
}

TEST(Sprites, MadeFromPixelsAreWholeAndCentred) {
  auto image = std::make_shared<const ImageData>(SolidImage(8, 4, 1, 2, 3));
  auto sprite = MakeSprite(image, "made");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->image, image);
  EXPECT_EQ(sprite->rect.width, 8);
  EXPECT_EQ(sprite->rect.height, 4);
  EXPECT_EQ(sprite->pivot, (Vec2{0.5f, 0.5f}));
  // WithBorder returns a new sprite over the same pixels. The one passed in has to stay as it was,
  // since cached sprites are shared between holders.
  auto bordered = WithBorder(sprite, {1, 1, 1, 1});
  EXPECT_EQ(bordered->image, image);
  EXPECT_TRUE(bordered->border.Any());
  EXPECT_FALSE(sprite->border.Any());
}

TEST(Pictures, UnshownPicturesStayWithinTheBudgetAndShownOnesAreKept) {
  pictures::Clear();
  // Each 16 x 16 picture holds 1 KiB; the budget holds two of those no sprite shows.
  pictures::SetBudget(2048);
  auto shown = pictures::Put("/cache/shown", SolidImage(16, 16, 1, 2, 3), "shown");
  ASSERT_TRUE(shown);
  // The returned sprites are dropped at once, so a, b and c count as unshown: 3072 bytes against a
  // budget of 2048. The paths serve as keys here, as Put is handed the pixels.
  for (const char* file : {"/cache/a", "/cache/b", "/cache/c"})
    ASSERT_TRUE(pictures::Put(file, SolidImage(16, 16, 0, 0, 0), file));
  EXPECT_EQ(pictures::Find("/cache/shown"), shown);
  EXPECT_FALSE(pictures::Find("/cache/a"));  // the least recently used went first
  EXPECT_TRUE(pictures::Find("/cache/b"));
  EXPECT_TRUE(pictures::Find("/cache/c"));
  EXPECT_LE(pictures::Now().heldBytes, 2048u);

  // A file written anew is decoded again; an empty picture is never cached.
  pictures::Forget("/cache/b");
  EXPECT_FALSE(pictures::Find("/cache/b"));
  EXPECT_FALSE(pictures::Put("/cache/empty", ImageData{}, "empty"));
  // The budget outlives this test, so it is raised again from 2048 bytes for the tests that
  // follow.
  pictures::SetBudget(size_t{24} << 20);
  pictures::Clear();
}

}  // namespace
}  // namespace kivo
