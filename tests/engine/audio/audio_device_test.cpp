#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

// No sound driver is open here: the others in this binary use the silent backend.
TEST(AudioDevice, WithoutASoundDeviceTheAppFallsBackToSilenceAndSaysSoOnce) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  std::string driver = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "kivo-no-such-driver", 1);
  test::Harness h;
  EXPECT_EQ(AudioSystem::OpenDevice(h.world()).backend().Name(), "silent");
  EXPECT_EQ(AudioSystem::OpenDevice(h.world()).backend().Name(), "silent");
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
  AudioSystem& audio = AudioSystem::OpenDevice(h.world());
  if (audio.backend().Name() != "SDL_mixer") GTEST_SKIP() << "no SDL sound driver here";
  EXPECT_EQ(audio.outputSampleRate(), 48000);
  auto* s = h.world().CreateObject("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/music_loop.ogg");
  s->loop = true;
  s->Play();
  s->PlayOneShot(AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/click.wav"));
  EXPECT_TRUE(s->isPlaying());
  h.Step(0.1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 1e-6);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace kivo
