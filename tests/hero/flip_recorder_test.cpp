// The recorder: which parts it follows, the 1000-step store, the rolling window, the events'
// replay, and a replay that moves a fresh hero through the recorded poses.

#include "hero/hero_scene.h"

namespace rf::test {
namespace {

class FlipRecording : public HeroScene {
 protected:
  void SetUp() override {
    loadLevel();
    rec_ = &component<flipRecorder>("recorder");
    for (int i = 0; i < 23; ++i)
      parts_.push_back(&world_.createObject("p" + std::to_string(i))->transform());
  }
  // Part 1 (recorded part 0) at x = the number of the step about to run, so that a stored row
  // says which step it came from.
  void recordSteps(int from, int n) {
    for (int i = from; i < from + n; ++i) {
      parts_[1]->setPosition({static_cast<float>(i), 0, 0});
      steps(1);
    }
  }
  float storedStep(int row) const {
    return rec_->pelvisPositionRecordedFrames[static_cast<size_t>(row)].x;
  }

  flipRecorder* rec_ = nullptr;
  std::vector<Ref<Transform>> parts_;
};

TEST_F(FlipRecording, FollowsEighteenPartsSkippingTheRootAndTheFootEnds) {
  const int source[18] = {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  std::vector<Ref<Transform>> rig(parts_.begin(), parts_.begin() + 21);
  std::vector<Ref<Transform>> other(parts_.rbegin(), parts_.rend());  // 23, another order
  rec_->swapTransformPart(other);                                     // not recording: nothing
  EXPECT_FALSE(rec_->heroTransformPart[0]);
  rec_->record(rig);
  ASSERT_EQ(rec_->heroTransformPart.size(), 18u);
  for (int k = 0; k < 18; ++k)
    EXPECT_EQ(rec_->heroTransformPart[static_cast<size_t>(k)], rig[static_cast<size_t>(source[k])])
        << k;
  rec_->swapTransformPart(other);
  for (int k = 0; k < 18; ++k)
    EXPECT_EQ(rec_->heroTransformPart[static_cast<size_t>(k)],
              other[static_cast<size_t>(source[k])])
        << k;
  EXPECT_EQ(rec_->pelvisPositionRecordedFrames.size(), 1000u);
  EXPECT_EQ(rec_->rotationRecorded.size(), 1000u * 18u);
}

TEST_F(FlipRecording, StopsFullAt1000StepsAndReplaysThemAll) {
  rec_->record(parts_);
  recordSteps(0, 1100);
  EXPECT_FALSE(rec_->isRecording);
  EXPECT_EQ(rec_->frameCount, 1000);
  EXPECT_EQ(storedStep(999), 999);
  rec_->showRecordedFlip(parts_);
  EXPECT_EQ(parts_[1]->position().x, 0);  // step 0 at once
  for (int s = 1; s < 1000; ++s) {
    steps(1);
    ASSERT_EQ(parts_[1]->position().x, s);
    ASSERT_TRUE(rec_->isShow);
  }
  steps(1);
  EXPECT_FALSE(rec_->isShow);
}

// While the hero swings or waits, only the last 30 to 59 steps are kept; after the release the
// recording goes on from there.
TEST_F(FlipRecording, RollingWindowKeepsTheLastStepsBeforeTheRelease) {
  rec_->resizeFrames = true;
  rec_->record(parts_);
  for (int i = 0; i < 200; ++i) {
    recordSteps(i, 1);
    ASSERT_GE(rec_->frameCount, i < 30 ? i + 1 : 30);
    ASSERT_LE(rec_->frameCount, 59);
    for (int r = 0; r < rec_->frameCount; ++r)
      ASSERT_EQ(storedStep(r), i + 1 - rec_->frameCount + r) << "step " << i << " row " << r;
  }
  const int kept = rec_->frameCount;
  rec_->resizeFrames = false;  // the release
  recordSteps(200, 100);
  EXPECT_EQ(rec_->frameCount, kept + 100);
  for (int r = 0; r < rec_->frameCount; ++r) ASSERT_EQ(storedStep(r), 300 - rec_->frameCount + r);
}

TEST_F(FlipRecording, EventsReplayAtTheirStepsOnePerStepInRecordingOrder) {
  rec_->recordAudioEffect(8, 0.05f, 0);  // not recording: dropped
  rec_->recordSmokeEffect({1, 2, 3});
  EXPECT_EQ(rec_->audioEffectRecorded, 0);
  EXPECT_EQ(rec_->smokeEffectRecorded, 0);
  rec_->record(parts_);
  recordSteps(0, 10);
  rec_->recordAudioEffect(3, 0.2f, 0);  // the two fall sounds, in one step
  rec_->recordAudioEffect(5, 0.3f, 1);
  rec_->recordSmokeEffect({4, 5, 6});
  recordSteps(10, 10);
  for (int i = 0; i < 12; ++i) rec_->recordAudioEffect(1, 1, 0);  // beyond the capacity of 10
  EXPECT_EQ(rec_->audioEffectRecorded, 10);
  recordSteps(20, 20);
  rec_->stopRecording();
  EXPECT_EQ(rec_->audioEffectFrame[0], 10);
  EXPECT_EQ(rec_->audioEffectFrame[1], 10);

  auto& dust = component<ParticleEffect>("landingEffect");
  rec_->showRecordedFlip(parts_);
  std::vector<int> soundsAt, dustAt;
  for (int s = 1; rec_->isShow && s < 100; ++s) {
    const int sounds = rec_->audioEffectShowed;
    const uint32_t plays = dust.playCount();
    steps(1);
    if (rec_->audioEffectShowed > sounds) soundsAt.push_back(s);
    if (dust.playCount() > plays) {
      dustAt.push_back(s);
      EXPECT_EQ(dust.transform().position(), Vec3(4, 5, 6));
    }
  }
  EXPECT_EQ(soundsAt, (std::vector<int>{10, 11, 20, 21, 22, 23, 24, 25, 26, 27}));
  EXPECT_EQ(dustAt, std::vector<int>{10});
}

TEST_F(FlipRecording, AnEmptyRecordingEndsOnItsFirstStep) {
  rec_->record(parts_);
  rec_->stopRecording();
  rec_->showRecordedFlip(parts_);
  EXPECT_TRUE(rec_->isShow);
  EXPECT_EQ(rec_->frameCountShow, 0);
  steps(1);
  EXPECT_FALSE(rec_->isShow);
}

TEST_F(FlipRecording, RefusesAStoreNoJumpNeeds) {
  const std::string scene =
      R"({"objects": [{"name": "r", "components": [{"type": "flipRecorder", "maxFrames": 100000000}]}]})";
  try {
    loadSceneText("bad_recorder", scene);
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("maxFrames"), std::string::npos) << e.what();
  }
}

// Sees the recorded parts in each step right after the recorder has stored them (it is made
// after the recorder and before the hero, so its fixedUpdate runs between theirs).
class PoseProbe : public Component {
  RF_COMPONENT(PoseProbe)
 public:
  flipRecorder* recorder = nullptr;
  int lastCount = 0;
  std::vector<std::vector<std::pair<Vec3, Quat>>> seen;  // by recorded step
  void fixedUpdate() override {
    if (!recorder->isRecording || recorder->frameCount == lastCount) return;
    lastCount = recorder->frameCount;
    std::vector<std::pair<Vec3, Quat>> pose;
    for (auto& t : recorder->heroTransformPart) pose.emplace_back(t->position(), t->rotation());
    seen.push_back(pose);
  }
};

// A real jump and fall, recorded from the press; replayed on a fresh, frozen hero, every
// recorded part goes through the recorded world rotations and the pelvis through its positions,
// one step per physics step.
TEST_F(FlipRecording, ReplayMovesAFreshHeroThroughTheRecordedPoses) {
  loadLevel(0.5f, 12, -1);
  rec_ = &component<flipRecorder>("recorder");
  auto* probe = world_.createObject("probe")->addComponent<PoseProbe>();
  probe->recorder = rec_;
  flipController& h = spawn();
  steps(2);
  rec_->record(h.transformPart);
  h.setJump();
  steps(41);
  h.setJump();
  steps(19);
  h.setFlipState(false, 5);  // a touch-down in a twist is a fall
  for (int i = 0; i < 400 && h.jumpState != "fall"; ++i) steps(1);
  ASSERT_EQ(h.jumpState, "fall");
  steps(30);  // the ragdoll's first half second
  rec_->stopRecording();
  const int recorded = rec_->frameCount;
  ASSERT_EQ(recorded, static_cast<int>(probe->seen.size()));
  ASSERT_GT(recorded, 100);

  flipController& fresh = spawn();
  steps(1);
  fresh.heroAnimator->setEnabled(false);
  fresh.rigidbodyTaz->setKinematic(true);
  fresh.setEnabled(false);
  rec_->showRecordedFlip(fresh.transformPart);
  for (int s = 0; s < recorded; ++s) {
    if (s > 0) steps(1);
    const auto& want = probe->seen[static_cast<size_t>(s)];
    for (size_t k = 0; k < 18; ++k) {
      Transform& t = *rec_->heroTransformPart[k];
      ASSERT_EQ(&t.root(), &fresh.transform()) << k;
      ASSERT_LT(angleBetween(t.rotation(), want[k].second), 0.25f) << "step " << s << " part " << k;
    }
    ASSERT_LT(glm::distance(rec_->heroTransformPart[0]->position(), want[0].first), 1e-4f) << s;
  }
  steps(1);
  EXPECT_FALSE(rec_->isShow);
}

}  // namespace
}  // namespace rf::test
