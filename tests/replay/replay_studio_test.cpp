// The replay studio over a recorded replay, headless: untouched it plays the replay as it always
// played; pause, play, the three speeds, the scrubber, single and held steps and the three
// cameras all show a step with the pose and the camera recorded for it, however it was reached;
// a step's effects fire when playing forward shows it, never on a scrub; an export captures every
// step in order and goes back to where the player was, and its cancel stops it.

#include "replay/replay_studio.h"

#include <cmath>
#include <functional>

#include "hero/hero_scene.h"
#include "platform/video_export.h"
#include "replay/replay_slider.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

constexpr int kSteps = 120;
constexpr int kSmokeStep = 40;

// An exporter that keeps, for every frame asked for, the pelvis and the camera as the frame
// would be drawn.
class RecordingExport : public VideoExport {
 public:
  std::function<void()> onCapture;
  int frames = 0;
  bool began = false, finished = false, cancelled = false;
  bool available() const override { return true; }
  bool begin(const std::string&, int fps, std::string&) override {
    began = writing_ = true;
    fps_ = fps;
    return true;
  }
  bool writing() const override { return writing_; }
  void captureFrame() override {
    ++frames;
    if (onCapture) onCapture();
  }
  int framesWritten() const override { return frames; }
  bool finish(std::string& path) override {
    finished = true;
    writing_ = false;
    path = "/data/replays/a.webm";
    return true;
  }
  void cancel() override {
    cancelled = true;
    writing_ = false;
  }
  int fps() const { return fps_; }

 private:
  bool writing_ = false;
  int fps_ = 0;
};

struct Pose {
  std::vector<Vec3> positions;
  std::vector<Quat> rotations;
  Vec3 camera{0};
  Quat cameraRotation{1, 0, 0, 0};
};

class Studio : public HeroScene {
 protected:
  void SetUp() override {
    loadLevel();
    rec_ = &component<flipRecorder>("recorder");
    for (int i = 0; i < 23; ++i)
      parts_.push_back(&world_.createObject("p" + std::to_string(i))->transform());
    cam_ = &component<cameraController>("mainCamera");
    cam_->target = parts_[1];
    cam_->lerp = true;
    cam_->lerpSpeed = 5;
    studio_ = world_.createObject("studio")->addComponent<replayStudio>();
    engine::Services s = engine::installedServices();
    s.video = &export_;
    engine::installServices(s);
    // A jump of kSteps steps: every part turns its own way each step, the pelvis flies an arc.
    rec_->record(parts_);
    for (int i = 0; i < kSteps; ++i) {
      const float t = static_cast<float>(i);
      parts_[1]->setPosition({-0.05f * t, 2 + 0.08f * t - 0.0007f * t * t, 0});
      for (size_t k = 0; k < parts_.size(); ++k)
        parts_[k]->setRotation(
            angleAxis(3 * t + static_cast<float>(k), {1, static_cast<float>(k), 0.5f}));
      if (i == kSmokeStep) rec_->recordSmokeEffect({1, 2, 3});
      steps(1);
    }
    rec_->stopRecording();
    ASSERT_EQ(rec_->frameCount, kSteps);
    // The puppet of the next attempt starts elsewhere.
    for (auto& p : parts_) {
      p->setPosition({9, 9, 9});
      p->setRotation(Quat{1, 0, 0, 0});
    }
  }

  void openReplay() {
    rec_->showRecordedFlip(parts_);
    steps(1);  // the studio opens and plays the first step
    ASSERT_TRUE(studio_->isOpen());
  }

  Pose pose() const {
    Pose p;
    for (const auto& t : parts_) {
      p.positions.push_back(t->position());
      p.rotations.push_back(t->rotation());
    }
    p.camera = cam_->transform().position();
    p.cameraRotation = cam_->transform().rotation();
    return p;
  }

  static void expectSame(const Pose& a, const Pose& b, const std::string& what) {
    for (size_t i = 0; i < a.positions.size(); ++i) {
      ASSERT_EQ(a.positions[i], b.positions[i]) << what << " part " << i;
      ASSERT_EQ(a.rotations[i], b.rotations[i]) << what << " part " << i;
    }
    ASSERT_EQ(a.camera, b.camera) << what;
    ASSERT_EQ(a.cameraRotation, b.cameraRotation) << what;
  }

  int landingPlays() const { return component<ParticleEffect>("landingEffect").playCount(); }

  template <class T>
  T& component(const std::string& name) const {
    return *const_cast<Studio*>(this)->object(name).getComponent<T>();
  }

  flipRecorder* rec_ = nullptr;
  cameraController* cam_ = nullptr;
  replayStudio* studio_ = nullptr;
  RecordingExport export_;
  std::vector<Ref<Transform>> parts_;
};

TEST_F(Studio, UntouchedItPlaysOneStepPerPhysicsStepToTheEndAsTheReplayAlwaysDid) {
  openReplay();
  EXPECT_TRUE(studio_->isPlaying());
  EXPECT_EQ(studio_->speedQuarters(), 4);
  EXPECT_EQ(studio_->camera(), StudioCamera::Follow);
  EXPECT_FALSE(cam_->target) << "the studio frames the replay, not the controller";
  for (int s = 1; s < kSteps; ++s) {
    ASSERT_EQ(studio_->shownStep(), s);
    ASSERT_EQ(parts_[1]->position(), rec_->pelvisPositionRecordedFrames[static_cast<size_t>(s)]);
    steps(1);
  }
  EXPECT_FALSE(rec_->isShow);
  EXPECT_FALSE(studio_->isOpen());
  EXPECT_EQ(cam_->target, parts_[1]) << "the camera's target comes back";
  EXPECT_EQ(landingPlays(), 1) << "the landing's dust, once";
}

// Every way of reaching a step, for each camera: the step's pose and its camera are the ones a
// plain seek shows.
class StudioCameras : public Studio, public ::testing::WithParamInterface<StudioCamera> {};

constexpr int kTarget = 77;

TEST_P(StudioCameras, AStepLooksTheSameHoweverItWasReached) {
  openReplay();
  studio_->setCamera(GetParam());
  studio_->seek(kTarget);
  steps(1);
  const Pose reference = pose();

  const auto playTo = [&](int from, int quarters) {
    studio_->seek(from);
    studio_->setSpeedQuarters(quarters);
    studio_->setPlaying(true);
    while (studio_->shownStep() < kTarget) steps(1);
    studio_->setPlaying(false);
    studio_->setSpeedQuarters(4);
  };
  struct Way {
    const char* name;
    std::function<void()> reach;
  };
  const Way ways[] = {
      {"played at speed 1 from the start", [&] { playTo(0, 4); }},
      {"played at speed 1/2", [&] { playTo(10, 2); }},
      {"played at speed 1/4", [&] { playTo(60, 1); }},
      {"stepped back from the end",
       [&] {
         studio_->seek(kSteps - 1);
         for (int s = kSteps - 1; s > kTarget; --s) {
           studio_->stepBack(false);
           studio_->stepBack(true);
         }
       }},
      {"stepped forward from the start",
       [&] {
         studio_->seek(0);
         for (int s = 0; s < kTarget; ++s) {
           studio_->stepForward(false);
           studio_->stepForward(true);
         }
       }},
      {"scrubbed by holding step forward",
       [&] {
         // The press steps once; after the delay every physics step steps again.
         studio_->seek(kTarget - 1 - 30);
         studio_->stepForward(false);
         steps(replayStudio::kRepeatDelay + 30);
         studio_->stepForward(true);
       }},
      {"after an export",
       [&] {
         studio_->seek(kTarget);
         studio_->startExport();
         while (studio_->isExporting()) steps(1);
       }},
      {"watched to the end and again",
       [&] {
         playTo(0, 4);
         studio_->seek(kSteps - 1);
         studio_->setPlaying(true);  // from the last step: starts over
         ASSERT_EQ(studio_->shownStep(), 0);
         while (studio_->shownStep() < kTarget) steps(1);
         studio_->setPlaying(false);
       }},
  };
  for (const Way& w : ways) {
    studio_->seek(5);  // from elsewhere
    w.reach();
    steps(3);  // paused: nothing moves
    ASSERT_EQ(studio_->shownStep(), kTarget) << w.name;
    expectSame(pose(), reference, w.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, StudioCameras,
                         ::testing::Values(StudioCamera::Follow, StudioCamera::Side,
                                           StudioCamera::Start),
                         namedBy([](StudioCamera c) {
                           return c == StudioCamera::Follow ? std::string("follow")
                                  : c == StudioCamera::Side ? std::string("side")
                                                            : std::string("start");
                         }));

TEST_F(Studio, SpeedsShowAStepEveryOneTwoOrFourPhysicsSteps) {
  openReplay();
  for (const auto& [quarters, physicsSteps, shown] :
       {std::tuple{4, 8, 8}, std::tuple{2, 8, 4}, std::tuple{1, 8, 2}, std::tuple{1, 3, 0}}) {
    studio_->seek(10);
    studio_->setSpeedQuarters(quarters);
    studio_->setPlaying(true);
    steps(physicsSteps);
    EXPECT_EQ(studio_->shownStep(), 10 + shown) << "speed " << quarters << "/4";
  }
  studio_->cycleSpeed();  // 1/4 -> 1/2
  EXPECT_EQ(studio_->speedQuarters(), 2);
  studio_->cycleSpeed();
  EXPECT_EQ(studio_->speedQuarters(), 4);
  studio_->cycleSpeed();
  EXPECT_EQ(studio_->speedQuarters(), 1);
}

TEST_F(Studio, PauseHoldsTheStepAndPlayGoesOnFromIt) {
  openReplay();
  steps(20);
  studio_->togglePlay();
  EXPECT_FALSE(studio_->isPlaying());
  const int held = studio_->shownStep();
  steps(50);
  EXPECT_EQ(studio_->shownStep(), held);
  EXPECT_TRUE(rec_->isShow);
  studio_->togglePlay();
  steps(5);
  EXPECT_EQ(studio_->shownStep(), held + 5);
}

TEST_F(Studio, EffectsFireWhenPlayingForwardShowsTheirStepNeverOnAScrub) {
  openReplay();
  studio_->seek(kSmokeStep + 20);  // past it by a scrub
  studio_->seek(kSmokeStep - 5);   // back before it
  for (int i = 0; i < 10; ++i) {   // single steps over it
    studio_->stepForward(false);
    studio_->stepForward(true);
  }
  EXPECT_EQ(landingPlays(), 0);
  studio_->seek(kSmokeStep - 5);
  studio_->setPlaying(true);
  steps(10);  // played over it
  EXPECT_EQ(landingPlays(), 1);
  studio_->seek(0);  // from the start the replay is as it began: the dust comes again
  studio_->setPlaying(true);
  steps(kSmokeStep + 5);
  EXPECT_EQ(landingPlays(), 2);
}

TEST_F(Studio, TheCloseButtonEndsTheReplay) {
  openReplay();
  steps(10);
  studio_->closeReplay();
  EXPECT_FALSE(rec_->isShow);
  EXPECT_FALSE(studio_->isOpen());
  EXPECT_EQ(cam_->target, parts_[1]);
}

TEST_F(Studio, CamerasCycleFollowSideStart) {
  openReplay();
  studio_->cycleCamera();
  EXPECT_EQ(studio_->camera(), StudioCamera::Side);
  studio_->cycleCamera();
  EXPECT_EQ(studio_->camera(), StudioCamera::Start);
  // The tripod stays where it stands and turns to the pelvis.
  studio_->seek(10);
  steps(1);
  const Vec3 at10 = cam_->transform().position();
  const Quat look10 = cam_->transform().rotation();
  studio_->seek(100);
  steps(1);
  EXPECT_EQ(cam_->transform().position(), at10);
  EXPECT_NE(cam_->transform().rotation(), look10);
  const Vec3 toPelvis = glm::normalize(parts_[1]->position() - at10);
  EXPECT_GT(glm::dot(cam_->transform().forward(), toPelvis), 0.999f);
  studio_->cycleCamera();
  EXPECT_EQ(studio_->camera(), StudioCamera::Follow);
}

TEST_F(Studio, AnExportCapturesEveryStepInOrderAndReturnsToTheStepShown) {
  openReplay();
  studio_->seek(33);
  std::vector<Vec3> captured;
  export_.onCapture = [&] { captured.push_back(parts_[1]->position()); };
  studio_->startExport();
  ASSERT_TRUE(studio_->isExporting());
  EXPECT_EQ(export_.fps(), 50);
  float progress = 0;
  while (studio_->isExporting()) {
    steps(1);
    EXPECT_GE(studio_->exportProgress() + (studio_->isExporting() ? 0 : 1), progress);
    progress = studio_->exportProgress();
  }
  EXPECT_TRUE(export_.finished);
  ASSERT_EQ(captured.size(), static_cast<size_t>(kSteps));
  for (int s = 0; s < kSteps; ++s)
    ASSERT_EQ(captured[static_cast<size_t>(s)],
              rec_->pelvisPositionRecordedFrames[static_cast<size_t>(s)])
        << s;
  EXPECT_EQ(studio_->shownStep(), 33);
  EXPECT_FALSE(studio_->isPlaying());
  EXPECT_TRUE(rec_->isShow) << "the replay is still open";
  EXPECT_EQ(landingPlays(), 0) << "an export is silent";
}

TEST_F(Studio, ACancelledExportStopsAndLeavesTheReplayWhereItWas) {
  openReplay();
  studio_->seek(50);
  studio_->startExport();
  steps(30);
  studio_->cancelExport();
  EXPECT_FALSE(studio_->isExporting());
  EXPECT_TRUE(export_.cancelled);
  EXPECT_FALSE(export_.finished);
  const int frames = export_.frames;
  steps(10);
  EXPECT_EQ(export_.frames, frames) << "no capture after the cancel";
  EXPECT_EQ(studio_->shownStep(), 50);
}

}  // namespace
}  // namespace rf::test
