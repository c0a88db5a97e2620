/*
 * Plays clips through AudioSource into a backend that makes no sound but lists its voices, so
 * tests can check what would be heard, and how loud, without a device. The fixture's harness
 * supplies the world and its clock; sounds move on only when a test calls Advance or Step. Play,
 * Stop and SetMute show in the voice list at once, while mixer changes and fields written directly
 * need one more frame. The last test uses bare worlds to check that the audio system ends with the
 * world it belongs to.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_backend.h"
#include "engine/runtime/world.h"
#include "tests/engine/audio/wav_fixture.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// A world on a virtual clock with two clips of known length: "half" (0.5 s), "tick" (0.1 s).
class SilentAudio : public ::testing::Test {
 protected:
  // The cast gives null if the world has some other backend, which the first test asserts against.
  // The pointer belongs to the audio system, so it is good only as long as h.
  SilentAudio() : h(Assets().string()) {
    backend = dynamic_cast<SilentBackend*>(&AudioSystem::For(h.world()).backend());
    half = AudioClipRef::Load(Assets().string(), "audio/half.wav");
    tick = AudioClipRef::Load(Assets().string(), "audio/tick.wav");
  }
  // The static local writes the clips once, on first use, and the later tests share them. Its
  // first call comes from the constructor's initializer for h, so the files exist before the
  // harness is given the folder.
  static fs::path Assets() {
    static fs::path dir = [] {
      fs::path d = fs::temp_directory_path() / ("kivo-audio-src-" + std::to_string(getpid()));
      test::WriteWav(d / "audio/half.wav", {.frames = 4000});
      test::WriteWav(d / "audio/tick.wav", {.frames = 800});
      return d;
    }();
    return dir;
  }
  // Runs after the last test of the suite, since the folder is shared and removing it per test
  // would take the clips from the next one.
  static void TearDownTestSuite() { fs::remove_all(Assets()); }

  AudioSource* MakeSource(const std::string& output = "SFX") {
    auto* s = h.world().CreateObject("Speaker")->AddComponent<AudioSource>();
    // Turned off so that a voice exists only after a test asks for it.
    s->playOnAwake = false;
    s->output = output;
    s->clip = half;
    return s;
  }
  // Returns the gain of the first voice playing that clip, or -1 if there is none, which keeps a
  // stopped sound apart from a muted one at 0.
  float GainOf(const std::string& clip) {
    for (auto& v : backend->Voices())
      if (v.clip == clip) return v.gain;
    return -1;
  }

  test::Harness h;
  SilentBackend* backend = nullptr;
  AudioClipRef half, tick;
};

TEST_F(SilentAudio, AClipPlaysForItsLengthOfUnscaledTime) {
  ASSERT_NE(backend, nullptr);
  AudioSource* s = MakeSource();
  h.world().time().timeScale = 0;  // a paused game still hears its sounds end
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  h.Advance(0.45);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.45, 1e-6);
  // 0.45 + 0.1 = 0.55 s is past the 0.5 s clip. Afterwards time() is back at 0 and the voice is
  // gone.
  h.Advance(0.1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  EXPECT_TRUE(backend->Voices().empty());
}

TEST_F(SilentAudio, ALoopKeepsPlayingAndPlayRestartsIt) {
  AudioSource* s = MakeSource();
  s->loop = true;
  s->Play();
  // 1.2 s is two rounds of 0.5 s plus 0.2 s, and time() gives the position within the current
  // round.
  h.Advance(1.2);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2, 1e-6);
  // Play on a playing source replaces its voice, hence one voice and not two.
  s->Play();
  EXPECT_EQ(s->time(), 0);
  EXPECT_EQ(backend->Voices().size(), 1u);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, AOneShotPlaysOverTheClipAndStopEndsBoth) {
  AudioSource* s = MakeSource();
  s->Play();
  h.Advance(0.2);
  s->PlayOneShot(tick, 0.5f);
  s->PlayOneShot(tick, 0.5f);
  EXPECT_EQ(backend->Voices().size(), 3u);
  EXPECT_NEAR(s->time(), 0.2, 1e-6);  // the clip was not restarted
  // Both 0.1 s one-shots have ended by now, while the clip is at 0.35 s of 0.5 s and remains the
  // only voice.
  h.Advance(0.15);
  EXPECT_EQ(backend->Voices().size(), 1u);
  EXPECT_TRUE(s->isPlaying());

  // Only one-shots left: the source still counts as playing until they end.
  h.Advance(0.2);
  s->PlayOneShot(tick);
  EXPECT_TRUE(s->isPlaying());
  s->Play();
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(backend->Voices().empty());
}

TEST_F(SilentAudio, PauseHoldsTimeUntilUnPause) {
  AudioSource* s = MakeSource();
  s->Play();
  s->PlayOneShot(tick);
  h.Advance(0.05);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // Two seconds is far longer than either sound, so finding both voices still there shows that
  // Pause holds one-shots as well as the clip.
  h.Advance(2);
  EXPECT_EQ(backend->Voices().size(), 2u);
  EXPECT_NEAR(s->time(), 0.05, 1e-6);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  h.Advance(0.5);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, GainIsVolumeTimesChannelAndMuteSilencesWithoutStopping) {
  AudioSource* music = MakeSource("Music");
  AudioSource* sfx = MakeSource("SFX");
  sfx->clip = tick;
  music->SetVolume(0.5f);
  music->Play();
  sfx->Play();
  AudioMixer& mixer = AudioSystem::For(h.world()).mixer();
  // The volume is already in the gain when Play returns; no frame has run yet.
  EXPECT_FLOAT_EQ(GainOf("half"), 0.5f);

  // Mixer changes reach playing voices at the next frame.
  ASSERT_TRUE(mixer.SetFloat("MusicVolume", -6.0206f));
  mixer.SetChannelVolume("SFX", 0.5f);
  h.Step(0.01);
  // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5, so the music gets 0.5 x 0.5 = 0.25, and the
  // effect 1 x 0.5.
  EXPECT_NEAR(GainOf("half"), 0.25f, 1e-4);
  EXPECT_NEAR(GainOf("tick"), 0.5f, 1e-4);
  // Master multiplies on top of the source's own channel: 0.5 x 0.5 x 0.5 = 0.125.
  mixer.SetChannelVolume("Master", 0.5f);
  h.Step(0.01);
  EXPECT_NEAR(GainOf("half"), 0.125f, 1e-4);

  music->SetMute(true);
  EXPECT_EQ(GainOf("half"), 0);
  EXPECT_TRUE(music->isPlaying());
  music->SetMute(false);
  // A field written directly is taken up by the next frame.
  music->volume = 1;
  h.Step(0.01);
  EXPECT_NEAR(GainOf("half"), 0.25f, 1e-4);
  // As a plain factor, -80 dB would still be 0.0001; the exact 0 expected below means the bottom
  // of the range counts as full silence.
  ASSERT_TRUE(mixer.SetFloat("MusicVolume", -80));
  h.Step(0.01);
  EXPECT_EQ(GainOf("half"), 0);
}

TEST_F(SilentAudio, MixerParametersAreNamedAndChannelVolumesInDecibels) {
  AudioMixer& mixer = AudioSystem::For(h.world()).mixer();
  float v = 1;
  // v starts at 1, so reading 0 proves that GetFloat wrote to it. 0 dB is full volume.
  ASSERT_TRUE(mixer.GetFloat("MusicVolume", v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(mixer.SetFloat("SFXVolume", -20));
  ASSERT_TRUE(mixer.GetFloat("SFXVolume", v));
  EXPECT_EQ(v, -20);
  // -20 dB is 10^(-20 / 20) = 0.1.
  EXPECT_NEAR(mixer.ChannelVolume("SFX"), 0.1f, 1e-6);
  // A volume of 0 has no finite decibel value, so the parameter takes the floor kSilentDb instead.
  mixer.SetChannelVolume("SFX", 0);
  ASSERT_TRUE(mixer.GetFloat("SFXVolume", v));
  EXPECT_EQ(v, AudioMixer::kSilentDb);
  // Above 0 dB nothing is amplified.
  ASSERT_TRUE(mixer.SetFloat("MasterVolume", 6));
  EXPECT_EQ(mixer.ChannelVolume("Master"), 1);

  // An unknown name is refused and logged rather than created; only ExposeParameter adds one.
  EXPECT_FALSE(mixer.SetFloat("Pitch", 2));
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "Audio mixer has no parameter \"Pitch\""));
  EXPECT_FALSE(mixer.GetFloat("Pitch", v));
  mixer.ExposeParameter("Pitch", 1);
  EXPECT_TRUE(mixer.SetFloat("Pitch", 2));
  ASSERT_TRUE(mixer.GetFloat("Pitch", v));
  EXPECT_EQ(v, 2);
}

TEST_F(SilentAudio, DisablingOrDestroyingASourceStopsItsSounds) {
  AudioSource* s = MakeSource();
  s->loop = true;
  s->playOnAwake = true;
  s->Play();
  // Disabling empties the voice list at once, without a frame.
  s->object().SetActive(false);
  EXPECT_TRUE(backend->Voices().empty());
  s->object().SetActive(true);  // plays again on enable, as it did on awake
  EXPECT_TRUE(s->isPlaying());
  h.world().Destroy(&s->object());
  // The step is needed because a destroyed object goes at the end of the frame, unlike a disabled
  // one.
  h.Step(0.01);
  EXPECT_TRUE(backend->Voices().empty());
}

TEST(AudioSystemLife, TheSystemGoesWithItsWorld) {
  auto world = std::make_unique<World>();
  AudioSystem& first = AudioSystem::For(*world);
  auto* s = world->CreateObject("Speaker")->AddComponent<AudioSource>();
  s->clip = AudioClipRef::Load(KIVO_ASSETS_DIR, "audio/music_loop.ogg");
  s->Play();
  EXPECT_EQ(AudioSystem::Find(*world), &first);
  // The world goes while its source is still looping, so the teardown has a live voice to deal
  // with. The reference first must not be used after this.
  world.reset();
  World next;
  // Find only looks and returns null for a world without a system, where For would make one.
  EXPECT_EQ(AudioSystem::Find(next), nullptr);
}

}  // namespace
}  // namespace kivo
