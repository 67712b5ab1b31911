/*
 * Exercises two small scene components, audioEffects and loadIcon, on objects made in code. The
 * sound tests fill the static clip table with eleven clips, call the player and read the outcome
 * back from the AudioSource beside it: its clip, volume, play count and state. The player takes
 * that source when it wakes, so the order in which the two are added matters. The icon tests step
 * the clock by chosen amounts and read the rectangle's rotation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scenery/audio_effects.h"
#include "platform/static_state.h"
#include "scenery/load_icon.h"
#include "state/global_manager.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

class SoundEffectsTest : public test::WorldFixture {
 protected:
  SoundEffectsTest() {
    // The clip table is static and the loop below appends to it. Entries left from before would
    // shift the numbers that the tests play.
    resetStaticState();
    for (int i = 0; i < 11; ++i) {
      // The table holds raw pointers, so each clip is allocated on its own and keeps its address
      // while the vector grows.
      clips_.push_back(std::make_unique<AudioClip>());
      clips_.back()->setName("clip" + std::to_string(i));
      clips_.back()->length = 0.5f;
      globalManager::audioEffectClips.push_back(clips_.back().get());
    }
    Object* o = world_.createObject("effects");
    // The source has to be added before the player, which looks for it on waking and not again.
    source_ = o->addComponent<AudioSource>();
    effects_ = o->addComponent<audioEffects>();
  }
  ~SoundEffectsTest() override {
    world_.clearScene();
    // Empties the static table while the clips it points to still exist; they go with the
    // fixture's members.
    resetStaticState();
  }

  std::vector<std::unique_ptr<AudioClip>> clips_;
  AudioSource* source_ = nullptr;
  audioEffects* effects_ = nullptr;
};

// A clip number, the volume the caller passes and the volume the source must end up with. The
// caller's value does not decide: clip 8 is asked for at 0.05 and plays at 0.7.
struct VolumeCase {
  int clip;
  float callerVolume;
  float plays;
};

class ClipVolumeTest : public SoundEffectsTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ClipVolumeTest, EachClipPlaysAtItsOwnLoudness) {
  // None of the cases expects this volume, so a player that left it alone would fail.
  source_->volume = 0.33f;
  effects_->playClip(GetParam().clip, GetParam().callerVolume);
  EXPECT_FLOAT_EQ(source_->volume, GetParam().plays);
  EXPECT_EQ(source_->clip, clips_[static_cast<size_t>(GetParam().clip)].get());
  EXPECT_EQ(source_->playCount(), 1u);
  EXPECT_TRUE(source_->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipVolumeTest,
                         ::testing::Values(VolumeCase{8, 0.05f, 0.7f}, VolumeCase{5, 0.3f, 0.7f},
                                           VolumeCase{10, 1.0f, 0.2f}, VolumeCase{3, 0.2f, 1.0f},
                                           VolumeCase{0, 1.0f, 1.0f}, VolumeCase{6, 0.2f, 1.0f},
                                           VolumeCase{7, 1.0f, 1.0f}, VolumeCase{9, 0.5f, 1.0f}),
                         test::namedBy([](const VolumeCase& c) {
                           return "clip" + std::to_string(c.clip);
                         }));

TEST_F(SoundEffectsTest, ASecondClipOnTheSameSourceReplacesTheFirst) {
  effects_->playClip(1, 0.2f);
  effects_->playClip(5, 0.3f);
  EXPECT_EQ(source_->clip, clips_[5].get());
  EXPECT_FLOAT_EQ(source_->volume, 0.7f);
  EXPECT_EQ(source_->playCount(), 2u);
}

TEST_F(SoundEffectsTest, ANumberOutsideTheClipTablePlaysNothing) {
  // Clip 7 plays first so that a wrongly accepted number would show as another clip or a second
  // play. The table ends at index 10, so 11 is just past it.
  effects_->playClip(7, 1);
  for (int clip : {11, -1, 1000}) {
    effects_->playClip(clip, 1);
    EXPECT_EQ(source_->clip, clips_[7].get()) << clip;
    EXPECT_EQ(source_->playCount(), 1u) << clip;
  }
}

TEST_F(SoundEffectsTest, PlayStopPauseAndMuteActOnTheSource) {
  effects_->playClip(2, 1);
  effects_->pause();
  EXPECT_TRUE(source_->isPaused());
  effects_->stop();
  EXPECT_FALSE(source_->isPlaying());
  effects_->play();
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_EQ(source_->clip, clips_[2].get());
  effects_->setMute(true);
  EXPECT_TRUE(source_->mute);
  // Scene bindings reach the same operations by name.
  effects_->findMethod("setMute")->call(false);
  EXPECT_FALSE(source_->mute);
  // Called by name with the clip number alone, it still plays clip 10 at that clip's own 0.2.
  effects_->findMethod("playClip")->call(10);
  EXPECT_EQ(source_->clip, clips_[10].get());
  EXPECT_FLOAT_EQ(source_->volume, 0.2f);
}

TEST_F(SoundEffectsTest, ASourceAddedAfterWakingIsNotTheOneItPlays) {
  // The player takes its object's source when it wakes; without one, every operation is a
  // no-op, even once a source turns up on the object later.
  Object* o = world_.createObject("lone");
  auto* lone = o->addComponent<audioEffects>();
  auto* late = o->addComponent<AudioSource>();
  late->clip = clips_[1].get();
  late->volume = 0.4f;
  EXPECT_FALSE(lone->thisAudioSource);
  lone->setMute(true);
  lone->playClip(3, 1);
  lone->play();
  frames(1);
  EXPECT_EQ(late->playCount(), 0u);
  EXPECT_FALSE(late->isPlaying());
  EXPECT_FALSE(late->mute);
  EXPECT_FLOAT_EQ(late->volume, 0.4f);
  EXPECT_EQ(late->clip, clips_[1].get());
  // The source now plays on its own account, so a pause or stop from the player that reached it
  // would show.
  late->play();
  lone->pause();
  lone->stop();
  EXPECT_FALSE(late->isPaused());
  EXPECT_EQ(late->playCount(), 1u);
}

class LoadIconTest : public test::WorldFixture {};

TEST_F(LoadIconTest, TurnsClockwiseInGameTimeAndStandsStillAtTimeScaleZero) {
  Object* o = world_.createObject("icon");
  auto* rect = o->addComponent<RectTransform>();
  o->addComponent<loadIcon>();
  // Ten degrees in 0.1 s is 100 degrees a second. Clockwise lowers the angle, and it reads as 350
  // rather than -10. Later 0.2 s at half time scale takes off another ten.
  frames(1, 0.1f);  // start, then 10 degrees
  EXPECT_NEAR(rect->zRotation, 350.0f, 1e-3f);
  world_.clock().setTimeScale(0);
  frames(30, 0.1f);
  EXPECT_NEAR(rect->zRotation, 350.0f, 1e-3f);
  world_.clock().setTimeScale(0.5f);
  frames(1, 0.2f);
  EXPECT_NEAR(rect->zRotation, 340.0f, 1e-3f);
}

TEST_F(LoadIconTest, TurnsOnlyTheRectangleItFoundAtStart) {
  // Without a rectangle when it starts the icon turns nothing: neither its object nor a
  // rectangle added afterwards.
  Object* o = world_.createObject("icon");
  o->addComponent<loadIcon>();
  frames(3, 0.1f);
  auto* rect = o->addComponent<RectTransform>();
  frames(3, 0.1f);
  EXPECT_FLOAT_EQ(rect->zRotation, 0.0f);
  // A w of 1 and a z of 0 mean no turn about the z axis, so the icon did not fall back on its
  // object's transform.
  const Quat q = o->transform().localRotation();
  EXPECT_FLOAT_EQ(q.w, 1.0f);
  EXPECT_FLOAT_EQ(q.z, 0.0f);
}

}  // namespace
}  // namespace rf
