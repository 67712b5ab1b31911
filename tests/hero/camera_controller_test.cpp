// The follow camera: the framed point between the followed part and the landing zone, the
// smoothing, the lower limits and the jump to the target.

#include "hero/camera_controller.h"

#include "platform/time.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf::test {
namespace {

class FollowCamera : public WorldFixture {
 protected:
  FollowCamera() {
    target_ = world_.createObject("pelvis");
    Object* cam = world_.createObject("mainCamera");
    camera_ = cam->addComponent<cameraController>();
    camera_->target = &target_->transform();
    camera_->targetOffset = {1, -2, -10};
    camera_->targetRotation = {10, 90, 0};
    camera_->minX = -1000;
    camera_->minY = -1000;
  }
  Vec3 at() const { return camera_->transform().position(); }

  Object* target_;
  cameraController* camera_;
};

struct FramingCase {
  const char* name;
  Vec3 target;
  Vec2 zone;    // endPositionTarget x, y
  Vec3 framed;  // the point framed, before targetOffset
};
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class CameraFraming : public FollowCamera, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(CameraFraming, FramesBetweenTheHeroAndTheZone) {
  const FramingCase& c = GetParam();
  target_->transform().setPosition(c.target);
  camera_->endPositionTarget = {c.zone.x, c.zone.y, 7};  // z is not used
  frames(1);
  const Vec3 want = c.framed - camera_->targetOffset;
  EXPECT_NEAR(glm::distance(at(), want), 0, 1e-5f) << at().x << " " << at().y << " " << at().z;
  EXPECT_NEAR(glm::distance(camera_->desiredPosition(), want), 0, 1e-5f);
  EXPECT_LT(angleBetween(camera_->transform().rotation(), quatFromEuler({10, 90, 0})), 1e-3f);
}

const FramingCase kFramings[] = {
    // x: for a target at x <= 0, the midpoint between it and -|zone x|.
    {"hero left of the zone", {-8, 4, 2}, {-2, 1}, {-5, 2.5f, 2}},
    {"hero right of the zone", {-2, 4, 2}, {-8, 1}, {-5, 2.5f, 2}},
    {"zone given at positive x", {-2, 4, 0}, {8, 1}, {-5, 2.5f, 0}},
    // y: the midpoint when the zone is below the hero; above the zone by half the difference
    // when the hero is below it.
    {"hero above the zone", {-4, 6, 0}, {-4, 2}, {-4, 4, 0}},
    {"hero below the zone", {-4, 1, 0}, {-4, 3}, {-4, 4, 0}},
    {"hero level with the zone", {-4, 3, 0}, {-4, 3}, {-4, 3, 0}},
};

INSTANTIATE_TEST_SUITE_P(Points, CameraFraming, ::testing::ValuesIn(kFramings),
                         namedBy([](const FramingCase& c) { return std::string(c.name); }));

TEST_F(FollowCamera, LerpMovesByTheRateTimesTheFrameAndStandsWhilePaused) {
  camera_->endPositionTarget = {-4, 0, 0};
  target_->transform().setPosition({-4, 0, 0});
  camera_->fastSwapToTarget();
  const Vec3 start = at();
  camera_->lerp = true;
  camera_->lerpSpeed = 3;
  target_->transform().setPosition({-8, 4, 0});  // D moves by (-2, 2, 0)
  frames(1, 0.1f);                               // t = 0.3
  EXPECT_NEAR(glm::distance(at(), start + Vec3(-0.6f, 0.6f, 0)), 0, 1e-5f);
  time().setTimeScale(0);
  frames(5, 0.1f);
  EXPECT_NEAR(glm::distance(at(), start + Vec3(-0.6f, 0.6f, 0)), 0, 1e-5f);
  time().setTimeScale(1);
  camera_->lerpSpeed = 20;  // 20 x 0.1 is more than all the way: clamped to 1
  frames(1, 0.1f);
  EXPECT_NEAR(glm::distance(at(), camera_->desiredPosition()), 0, 1e-5f);
}

TEST_F(FollowCamera, LowerLimitsApplyAfterSmoothingButNotToTheJump) {
  camera_->endPositionTarget = {-4, 0, 0};
  target_->transform().setPosition({-4, 0, 0});
  camera_->minX = 5;
  camera_->minY = 6;
  camera_->fastSwapToTarget();
  const Vec3 d = camera_->desiredPosition();
  EXPECT_EQ(at(), d);  // no limits on the jump
  ASSERT_LT(d.x, 5);
  ASSERT_LT(d.y, 6);
  frames(1);
  EXPECT_EQ(at(), Vec3(5, 6, d.z));
  camera_->lerp = true;
  camera_->lerpSpeed = 1;
  frames(1);
  EXPECT_EQ(at(), Vec3(5, 6, d.z));
}

TEST_F(FollowCamera, StaysWhereItIsWithoutATargetAndIsTheActiveCamera) {
  frames(1);
  EXPECT_EQ(cameraController::activeCamera.get(), camera_);
  const Vec3 here = at();
  world_.destroy(target_);
  frames(3);
  EXPECT_EQ(at(), here);
  camera_->object().setActive(false);
  EXPECT_FALSE(cameraController::activeCamera);
}

}  // namespace
}  // namespace rf::test
