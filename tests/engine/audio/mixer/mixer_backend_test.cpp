#include "engine/audio/mixer/mixer_backend.h"

#include <SDL2/SDL_mixer.h>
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
  EXPECT_TRUE(Mix_Paused(ch));
  mixer_->resume(ch);
  EXPECT_FALSE(Mix_Paused(ch));
}

TEST_F(MixerBackendTest, MuteSilencesTheChannelAndKeepsItsVolumeForLater) {
  const int ch = mixer_->start(longClip_, 0.5f, true, true);
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  mixer_->setMute(ch, false);
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME / 2);
  mixer_->setVolume(ch, 2.0f);  // out of range: full, not louder
  EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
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

}  // namespace
}  // namespace rf::engine
