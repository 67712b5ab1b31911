// Reduced motion for the follow camera: however the target jumps (a new hero at the next
// position, the ragdoll taking over, a replay starting), the camera never moves faster than its
// gentle bound, never more than its gentle share of the way per second, and never cuts.

#include <cmath>
#include <vector>

#include "hero/camera_controller.h"
#include "platform/time.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf::test {
namespace {

class GentleCamera : public WorldFixture {
 protected:
  GentleCamera() {
    target_ = world_.createObject("pelvis");
    Object* cam = world_.createObject("mainCamera");
    camera_ = cam->addComponent<cameraController>();
    camera_->target = &target_->transform();
    camera_->targetOffset = {0, -2, -10};
    camera_->minX = -1000;
    camera_->minY = -1000;
    camera_->reducedMotion = true;
  }
  Vec3 at() const { return camera_->transform().position(); }

  Object* target_;
  cameraController* camera_;
};

struct MotionCase {
  const char* name;
  bool lerp;
  float lerpSpeed;
  float dt;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

class GentleMotion : public GentleCamera, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(GentleMotion, StaysWithinItsBoundsThroughJumpsOfTheTarget) {
  const MotionCase& c = GetParam();
  camera_->lerp = c.lerp;
  camera_->lerpSpeed = c.lerpSpeed;
  frames(1, c.dt);  // the first frame places it (under the level's cover)
  EXPECT_NEAR(glm::distance(at(), camera_->desiredPosition()), 0, 1e-5f);
  // The target leaps: a new position 30 m on, the ragdoll 3 m off, a replay back at the start.
  const std::vector<Vec3> leaps = {{-30, 2, 0}, {-27, -1, 0}, {0, 0, 0}, {-40, 12, 4}};
  float fastest = 0, largestShare = 0;
  for (const Vec3& leap : leaps) {
    target_->transform().setPosition(leap);
    if (leap.x == 0) camera_->fastSwapToTarget();  // the replay's cut, asked for anyway
    for (int f = 0; f < 90; ++f) {
      const Vec3 before = at();
      const float remaining = glm::distance(camera_->desiredPosition(), before);
      frames(1, c.dt);
      const float moved = glm::distance(at(), before);
      fastest = std::max(fastest, moved / c.dt);
      // Near the end the share of a few millimetres is float noise.
      if (remaining > 0.05f) largestShare = std::max(largestShare, moved / remaining / c.dt);
    }
  }
  EXPECT_LE(fastest, cameraController::kGentleMaxSpeed * 1.001f);  // float rounding
  EXPECT_LE(largestShare, cameraController::kGentleRate * 1.001f);
  EXPECT_GT(fastest, 1.0f) << "it still follows";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GentleMotion,
    ::testing::Values(MotionCase{"without smoothing at 60 fps", false, 0, 1.0f / 60},
                      MotionCase{"with a quick smoothing at 60 fps", true, 12, 1.0f / 60},
                      MotionCase{"with a slow smoothing at 30 fps", true, 1.5f, 1.0f / 30},
                      MotionCase{"without smoothing at 20 fps", false, 0, 1.0f / 20}),
    test::byName);

TEST_F(GentleCamera, ArrivesWhereTheTargetRests) {
  frames(1);
  target_->transform().setPosition({-12, 3, 0});
  frames(600);
  EXPECT_NEAR(glm::distance(at(), camera_->desiredPosition()), 0, 1e-3f);
}

TEST_F(GentleCamera, PausedItStandsStill) {
  frames(1);
  target_->transform().setPosition({-12, 3, 0});
  const Vec3 before = at();
  frames(5, 0.0);
  EXPECT_EQ(at(), before);
}

TEST_F(GentleCamera, WithoutReducedMotionTheSwapStillCuts) {
  camera_->reducedMotion = false;
  frames(1);
  target_->transform().setPosition({-12, 3, 0});
  camera_->fastSwapToTarget();
  EXPECT_NEAR(glm::distance(at(), camera_->desiredPosition()), 0, 1e-5f);
}

}  // namespace
}  // namespace rf::test
