/*
 * Loads sounds by path and checks the length, format and channel count read from them, and the
 * message given when a file is refused. The first test reads the shipped assets, the ClipFiles
 * tests write small files into a temporary folder of their own, and the layout tests reach the
 * same loading through an AudioSource in a JSON layout. A failed load shows as an empty clip
 * reference or a null object, with the reason in the error string.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "tests/engine/audio/wav_fixture.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// The click has 1103 frames at 22050 Hz, about 0.05 s. The tolerance of 0.002 s is some 44 frames
// at that rate.
TEST(AudioClip, ShippedSoundsHaveTheirRealLength) {
  struct Case {
    const char* path;
    AudioClip::Format format;
    double length;
  };
  const Case cases[] = {
      {"audio/click.wav", AudioClip::Format::Wav, 1103.0 / 22050},
      {"audio/wrong_answer.wav", AudioClip::Format::Wav, 0.4},
      {"audio/music_loop.ogg", AudioClip::Format::Ogg, 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    AudioClipRef clip = AudioClipRef::Load(KIVO_ASSETS_DIR, c.path, error);
    // Stops the test here on failure, because the lines below read through the clip reference.
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->format, c.format);
    EXPECT_NEAR(clip->length, c.length, 0.002);
    EXPECT_EQ(clip->frequency, 22050);
  }
  std::string error;
  // A clip's name is its file name without folder and extension.
  EXPECT_EQ(AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/click.wav", error).name(), "click");
}

// Gives each test an assets folder named after the process and the test, so that test binaries
// running side by side do not touch each other's files.
class ClipFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("kivo-audio-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a crashed run with the same process id may have left; remove_all does not fail
    // when there is nothing to remove.
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(ClipFiles, WavHeadersGiveLengthFromTheDataPresent) {
  // Length counts frames, not samples: 22050 stereo frames at 44100 Hz are 0.5 s, although they
  // hold 44100 samples.
  test::WriteWav(root / "audio/stereo.wav", {.rate = 44100, .channels = 2, .frames = 22050});
  // With another chunk ahead of the data, the reader has to walk the chunks instead of expecting
  // the samples at a fixed offset.
  test::WriteWav(root / "audio/listed.wav", {.frames = 2000, .listChunkFirst = true});
  // A cut or streamed file announces more data than it has.
  test::WriteWav(root / "audio/cut.wav", {.frames = 800, .announcedExtra = 1 << 20});
  // Written under generated/ but asked for below as audio/made.wav, so it is found only if the
  // loader also looks in that folder.
  test::WriteWav(root / "generated/audio/made.wav", {.frames = 12000});
  struct Case {
    const char* path;
    double length;
    int channels;
  };
  for (const Case& c : {Case{"audio/stereo.wav", 0.5, 2}, Case{"audio/listed.wav", 0.25, 1},
                        Case{"audio/cut.wav", 0.1, 1}, Case{"audio/made.wav", 1.5, 1}}) {
    SCOPED_TRACE(c.path);
    std::string error;
    AudioClipRef clip = AudioClipRef::Load(root.string(), c.path, error);
    ASSERT_TRUE(clip) << error;
    // The fixture's default rate is 8000 Hz, so listed.wav is 2000 / 8000 = 0.25 s, and cut.wav is
    // 800 / 8000 = 0.1 s from the frames it really holds.
    EXPECT_DOUBLE_EQ(clip->length, c.length);
    EXPECT_EQ(clip->channels, c.channels);
  }
}

TEST_F(ClipFiles, UnusableFilesAreRefusedWithTheFileNamed) {
  fs::create_directories(root / "audio");
  // The temporary stream closes at the end of the statement, so the text is on disk before Load
  // reads it.
  std::ofstream(root / "audio/notes.wav") << "not a sound at all";
  // Begins with the Ogg signature, so it is taken for an Ogg file and fails later, in decoding,
  // with a different message from notes.wav.
  std::ofstream(root / "audio/fake.ogg") << "OggS but nothing after";
  test::WriteWav(root / "outside.wav", {});
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"audio/missing.wav",
       "sound \"audio/missing.wav\" not found in assets/ or assets/generated/"},
      {"audio/notes.wav", "sound \"audio/notes.wav\": not a WAV or Ogg Vorbis file"},
      {"audio/fake.ogg", "sound \"audio/fake.ogg\": not a readable Ogg Vorbis file"},
      {"audio/../../outside.wav", "expected a path inside the assets folder"},
      {"/etc/passwd", "expected a path inside the assets folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(AudioClipRef::Load(root.string(), c.path, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(AudioClipLayout, AMissingOrWrongSoundRefusesTheLayout) {
  struct Case {
    const char* settings;
    const char* message;
  };
  const Case cases[] = {
      {R"("clip": "audio/nope.wav")",
       "field \"clip\": sound \"audio/nope.wav\" not found in assets/ or assets/generated/"},
      {R"("clip": 3)", "field \"clip\": expected a sound path"},
      {R"("clip": "audio/click.wav", "output": "Voices")", "no audio channel \"Voices\""},
      {R"("clip": "audio/click.wav", "volume": 1.5)", "volume must be between 0 and 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    test::Harness h;
    std::string error;
    // Splices the settings into an otherwise valid object, so the case's own fields are the only
    // reason to refuse it.
    std::string layout =
        std::string(R"({"name": "Speaker", "components": [{"type": "AudioSource", )") + c.settings +
        "}]}";
    EXPECT_EQ(h.LoadLayout(layout, &error), nullptr);
    // The message has to name the object as well as the fault, so that an author can find the
    // place in a large layout.
    EXPECT_NE(error.find("Speaker"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Nothing here calls Play: the source starts by itself and is already playing when LoadLayout
// returns, before any frame.
TEST(AudioClipLayout, ALaidOutSourcePlaysItsClipWhenItStarts) {
  test::Harness h;
  Object* o = h.LoadLayout(R"({"name": "Music", "components": [{"type": "AudioSource",
      "clip": "audio/music_loop.ogg", "loop": true, "volume": 0.3, "output": "Music"}]})");
  ASSERT_NE(o, nullptr);
  auto* source = o->GetComponent<AudioSource>();
  EXPECT_EQ(source->clip.name(), "music_loop");
  EXPECT_TRUE(source->isPlaying());
  // The loop is 4 s long, so 9 s is two full rounds plus 1 s, which is the position expected
  // below.
  h.Advance(9);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 1.0, 0.05);
}

}  // namespace
}  // namespace kivo
