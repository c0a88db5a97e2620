#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/opening_device_backend.h"
#include "engine/audio/silent_backend.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

// Frames run until the device's background opening has ended (by the real clock).
AudioSystem& OpenAndSettle(test::Harness& h) {
  AudioSystem& audio = AudioSystem::OpenDevice(h.world());
  h.WaitFor([&] { return audio.backend().Name() != "opening"; });
  return audio;
}

// No sound driver is open here: the others in this binary use the silent backend.
TEST(AudioDevice, WithoutASoundDeviceTheAppFallsBackToSilenceAndSaysSoOnce) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  std::string driver = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "kivo-no-such-driver", 1);
  test::Harness h;
  EXPECT_EQ(OpenAndSettle(h).backend().Name(), "silent");
  EXPECT_EQ(OpenAndSettle(h).backend().Name(), "silent");
  int said = 0;
  for (auto& line : h.log().Lines()) said += line.text.find("No sound device") != std::string::npos;
  EXPECT_EQ(said, 1);
  if (saved)
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

// SDL's dummy driver (set for every test) is a device that plays into nothing in real time.
TEST(AudioDevice, SdlMixerPlaysWavAndOggClips) {
  test::Harness h;
  AudioSystem& audio = OpenAndSettle(h);
  if (audio.backend().Name() != "SDL_mixer") GTEST_SKIP() << "no SDL sound driver here";
  EXPECT_EQ(audio.outputSampleRate(), 48000);
  auto* s = h.world().CreateObject("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/music_loop.ogg");
  s->loop = true;
  s->Play();
  s->PlayOneShot(AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/click.wav"));
  EXPECT_TRUE(s->isPlaying());
  double before = s->time();
  h.Step(0.1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time() - before, 0.1, 1e-6);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

// A device that opens only when the test lets it, recorded by a silent backend of its own.
struct HeldDevice {
  std::atomic<bool> release{false};
  std::atomic<bool> fail{false};
  SilentBackend* device = nullptr;  // set on the opening thread, read after it settled
  OpeningDeviceBackend::Opener Opener() {
    return [this](int, std::string& error) -> std::unique_ptr<AudioBackend> {
      while (!release.load()) std::this_thread::yield();
      if (fail.load()) {
        error = "no device";
        return nullptr;
      }
      auto d = std::make_unique<SilentBackend>();
      device = d.get();
      return d;
    };
  }
};

TEST(AudioDevice, SoundsAskedForWhileTheDeviceOpensPlayOnItOnceItOpens) {
  test::Harness h;
  HeldDevice held;
  auto owned = std::make_unique<OpeningDeviceBackend>(48000, held.Opener());
  OpeningDeviceBackend* opening = owned.get();
  AudioSystem& audio = AudioSystem::Install(h.world(), std::move(owned));
  auto* music = h.world().CreateObject("Music")->AddComponent<AudioSource>();
  music->clip = AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/music_loop.ogg");
  music->loop = true;
  music->volume = 0.5f;
  music->Play();
  h.Step(0.1);
  EXPECT_EQ(audio.backend().Name(), "opening");
  EXPECT_TRUE(music->isPlaying());  // keeps time meanwhile

  held.release = true;
  ASSERT_TRUE(h.WaitFor([&] { return !opening->Opening(); }));
  ASSERT_NE(held.device, nullptr);
  auto voices = held.device->Voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip, "music_loop");
  EXPECT_TRUE(voices[0].loop);
  EXPECT_FLOAT_EQ(voices[0].gain, 0.5f);
  EXPECT_TRUE(music->isPlaying());  // the same voice, now on the device
  music->Stop();
  EXPECT_TRUE(held.device->Voices().empty());
}

TEST(AudioDevice, WhenTheDeviceFailsToOpenVoicesKeepPlayingSilently) {
  test::Harness h;
  HeldDevice held;
  held.fail = true;
  auto owned = std::make_unique<OpeningDeviceBackend>(48000, held.Opener());
  OpeningDeviceBackend* opening = owned.get();
  std::string said;
  opening->onSettled = [&](const AudioBackend* device, const std::string& error) {
    said = device ? "device" : error;
  };
  AudioSystem::Install(h.world(), std::move(owned));
  auto* music = h.world().CreateObject("Music")->AddComponent<AudioSource>();
  music->clip = AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/music_loop.ogg");
  music->loop = true;
  music->Play();
  held.release = true;
  ASSERT_TRUE(h.WaitFor([&] { return !opening->Opening(); }));
  EXPECT_EQ(said, "no device");
  EXPECT_EQ(opening->Name(), "silent");
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace kivo
