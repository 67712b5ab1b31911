#include "engine/audio/mixer/mixer_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <thread>

#include "engine/audio/audio_module.h"
#include "support/engine_fixture.h"

namespace rf::engine {
namespace {

void writeTone(const std::filesystem::path& path, double seconds) {
  const int rate = 22050;
  const uint32_t n = static_cast<uint32_t>(seconds * rate);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + n * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(n * 2);
  for (uint32_t i = 0; i < n; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.125))));
}

// The mixer on SDL's dummy sound driver: it plays in real time into nothing, so no sound
// device is needed.
class MixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    writeTone(dir_.path() / "short.wav", 0.05);
    writeTone(dir_.path() / "long.wav", 3.0);
    setGeneratedSoundsDir(dir_.path());
    shortClip_.file = "short.wav";
    longClip_.file = "long.wav";
    mixer_ = MixerAudioBackend::open();
    if (!mixer_) GTEST_SKIP() << "SDL's dummy sound driver did not open";
  }
  void TearDown() override {
    mixer_.reset();
    setGeneratedSoundsDir({});
  }
  bool waitUntilSilent(int channel) {
    for (int i = 0; i < 200 && mixer_->isPlaying(channel); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !mixer_->isPlaying(channel);
  }

  test::TempDir dir_;
  AudioClip shortClip_, longClip_;
  std::unique_ptr<MixerAudioBackend> mixer_;
};

TEST_F(MixerBackendTest, AFinishedClipKeepsItsChannelSoALateStopCutsNobodyElse) {
  const int first = mixer_->start(shortClip_, 1, false, false);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(waitUntilSilent(first));
  const int second = mixer_->start(longClip_, 1, false, false);
  ASSERT_GE(second, 0);
  EXPECT_NE(second, first);
  mixer_->stop(first);
  EXPECT_TRUE(mixer_->isPlaying(second));
  mixer_->stop(second);
  EXPECT_FALSE(mixer_->isPlaying(second));
  EXPECT_EQ(mixer_->reservedChannels(), 0u);
}

TEST_F(MixerBackendTest, PausedClipStillCountsAsPlayingAndResumes) {
  const int ch = mixer_->start(longClip_, 1, false, false);
  mixer_->pause(ch);
  EXPECT_TRUE(mixer_->isPlaying(ch));
  EXPECT_TRUE(mixer_->devicePaused(ch));
  mixer_->resume(ch);
  EXPECT_FALSE(mixer_->devicePaused(ch));
}

TEST_F(MixerBackendTest, MuteSilencesTheChannelAndKeepsItsVolumeForLater) {
  const int ch = mixer_->start(longClip_, 0.5f, true, true);
  EXPECT_EQ(mixer_->deviceVolume(ch), 0);
  mixer_->setMute(ch, false);
  EXPECT_EQ(mixer_->deviceVolume(ch), MixerAudioBackend::kMaxVolume / 2);
  mixer_->setVolume(ch, 2.0f);  // out of range: full, not louder
  EXPECT_EQ(mixer_->deviceVolume(ch), MixerAudioBackend::kMaxVolume);
}

TEST_F(MixerBackendTest, ManySourcesGetChannelsOfTheirOwnAndAMissingFileNone) {
  std::set<int> channels;
  for (int i = 0; i < 40; ++i) channels.insert(mixer_->start(longClip_, 1, true, false));
  EXPECT_EQ(channels.size(), 40u);
  EXPECT_FALSE(channels.count(-1));
  AudioClip missing;
  missing.file = "nothing.wav";
  EXPECT_EQ(mixer_->start(missing, 1, false, false), -1);
}

// A clip of `frames` frames of `channels` at the mixer's rate, every sample `value`.
void writeLevel(const std::filesystem::path& path, uint32_t frames, int16_t value,
                uint16_t channels = 2) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t frameBytes = 2u * channels;
  f.write("RIFF", 4);
  u32(36 + frames * frameBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(channels);
  u32(44100);
  u32(44100 * frameBytes);
  u16(static_cast<uint16_t>(frameBytes));
  u16(16);
  f.write("data", 4);
  u32(frames * frameBytes);
  for (uint32_t i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>(value));
}

// The mix itself, without a device: nothing plays between two calls of mix().
class MixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeLevel(dir_.path() / "loud.wav", 4, 20000);
    writeLevel(dir_.path() / "quiet.wav", 4, -1000);
    writeLevel(dir_.path() / "mono.wav", 3, 300, 1);
    setGeneratedSoundsDir(dir_.path());
    loud_.file = "loud.wav";
    quiet_.file = "quiet.wav";
    mono_.file = "mono.wav";
  }
  void TearDown() override { setGeneratedSoundsDir({}); }
  std::vector<int16_t> next(size_t samples) {
    std::vector<int16_t> out(samples, 123);
    mixer_->mix(out.data(), out.size());
    return out;
  }
  test::TempDir dir_;
  AudioClip loud_, quiet_, mono_;
  std::unique_ptr<MixerAudioBackend> mixer_ = MixerAudioBackend::withoutDevice();
};

TEST_F(MixTest, ChannelsSumAtTheirVolumesClipAtFullScaleAndStopAtTheirEnd) {
  using S = std::vector<int16_t>;
  EXPECT_EQ(next(4), S(4, 0)) << "nothing plays: silence";
  const int a = mixer_->start(quiet_, 1, false, false);
  const int b = mixer_->start(loud_, 0.5f, false, false);
  EXPECT_EQ(next(4), S(4, -1000 + 10000));
  mixer_->setVolume(b, 1);
  const int c = mixer_->start(loud_, 1, false, false);
  EXPECT_EQ(next(4), S(4, 32767)) << "-1000 + 20000 + 20000, clipped";
  // a and b ran out after 8 samples; c has 4 left, then silence.
  EXPECT_EQ(next(8), (S{20000, 20000, 20000, 20000, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer_->isPlaying(a));
  EXPECT_FALSE(mixer_->isPlaying(c));
  mixer_->stop(a);
  mixer_->stop(b);
  mixer_->stop(c);
}

TEST_F(MixTest, AMonoClipSoundsOnBothSidesForItsFramesAndEnds) {
  using S = std::vector<int16_t>;
  const int ch = mixer_->start(mono_, 1, false, false);
  EXPECT_EQ(next(8), (S{300, 300, 300, 300, 300, 300, 0, 0})) << "3 frames, each on both sides";
  EXPECT_FALSE(mixer_->isPlaying(ch));
}

TEST_F(MixTest, ALoopStartsAgainAndAPausedOrMutedChannelIsSilent) {
  using S = std::vector<int16_t>;
  const int ch = mixer_->start(quiet_, 1, true, false);
  EXPECT_EQ(next(20), S(20, -1000)) << "8 samples a round";
  mixer_->pause(ch);
  EXPECT_EQ(next(4), S(4, 0));
  EXPECT_TRUE(mixer_->isPlaying(ch));
  mixer_->resume(ch);
  mixer_->setMute(ch, true);
  EXPECT_EQ(next(4), S(4, 0));
  mixer_->setMute(ch, false);
  EXPECT_EQ(next(4), S(4, -1000));
  EXPECT_TRUE(mixer_->isPlaying(ch));
}

// The page's clips come compressed: a clip whose WAV is not there plays the Ogg Vorbis file of
// the same name (0.2 s of a 440 Hz tone at 22050 frames a second, mono), brought to the mix's
// rate and kept mono.
TEST_F(MixTest, AClipWithoutItsWavPlaysItsOggTwin) {
  std::filesystem::copy_file(std::filesystem::path(RAGFLIP_TEST_DATA_DIR) / "tone.ogg",
                             dir_.path() / "tone.ogg");
  AudioClip tone;
  tone.file = "tone.wav";
  const int ch = mixer_->start(tone, 1, false, false);
  ASSERT_GE(ch, 0);
  // 0.2 s at 44100: 8820 frames, each on both sides; taken as a device takes them, 256 frames
  // a call.
  std::vector<int16_t> out;
  for (int i = 0; i < 36; ++i) {
    const std::vector<int16_t> part = next(512);
    out.insert(out.end(), part.begin(), part.end());
  }
  int peak = 0;
  for (size_t i = 0; i < 2 * 8000; i += 2) {
    EXPECT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
    peak = std::max(peak, std::abs(static_cast<int>(out[i])));
  }
  EXPECT_GT(peak, 9000) << "the tone, not silence";
  EXPECT_LT(peak, 14000);
  EXPECT_FALSE(mixer_->isPlaying(ch)) << "it ends with its frames";

  AudioClip none;
  none.file = "nothing.wav";
  EXPECT_LT(mixer_->start(none, 1, false, false), 0) << "neither file: nothing plays";
}

// A clip of `frames` frames of `channels` whose samples all differ: a ramp.
void writeRamp(const std::filesystem::path& path, uint32_t frames, uint16_t channels) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t frameBytes = 2u * channels;
  f.write("RIFF", 4);
  u32(36 + frames * frameBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(channels);
  u32(44100);
  u32(44100 * frameBytes);
  u16(static_cast<uint16_t>(frameBytes));
  u16(16);
  f.write("data", 4);
  u32(frames * frameBytes);
  for (uint32_t i = 0; i < frames * channels; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int>(i * 7 % 20000) - 10000)));
}

// A clip read from its file as it plays sounds exactly as the same clip read whole: through
// the ends of the buffer, looping, and on two channels at once at different places.
TEST(MixStreamed, ReadAsItPlaysSoundsAsReadWhole) {
  test::TempDir dir;
  writeRamp(dir.path() / "stereo.wav", 10007, 2);
  writeRamp(dir.path() / "mono.wav", 9001, 1);
  setGeneratedSoundsDir(dir.path());
  auto whole = MixerAudioBackend::withoutDevice();
  auto streamed = MixerAudioBackend::withoutDevice(0);
  AudioClip stereo, mono;
  stereo.file = "stereo.wav";
  mono.file = "mono.wav";
  for (MixerAudioBackend* m : {whole.get(), streamed.get()}) {
    ASSERT_EQ(m->start(stereo, 0.75f, true, false), 0);
    ASSERT_EQ(m->start(mono, 1, false, false), 1);
  }
  std::vector<int16_t> a, b;
  for (size_t samples : {2000u, 6u, 1500u, 2048u, 700u}) {
    for (int round = 0; round < 6; ++round) {
      a.assign(samples, 0);
      b.assign(samples, 0);
      whole->mix(a.data(), a.size());
      streamed->mix(b.data(), b.size());
      ASSERT_EQ(a, b) << samples << " samples, round " << round;
    }
    // A second start of the stereo clip on a new channel, from its beginning.
    if (samples == 1500u) {
      for (MixerAudioBackend* m : {whole.get(), streamed.get()}) {
        ASSERT_EQ(m->start(stereo, 1, false, false), 2);
      }
    }
  }
  EXPECT_FALSE(streamed->isPlaying(1)) << "the mono clip ran out";
  EXPECT_TRUE(streamed->isPlaying(0)) << "the looping one goes on";
  setGeneratedSoundsDir({});
}

}  // namespace
}  // namespace rf::engine
