// The end of a jump: the landing test of a foot on a platform, the clean landing, and the fall
// into the ragdoll. Contacts reach them through fallCollision.
#include <algorithm>
#include <cmath>
#include <limits>

#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/level_manager.h"
#include "platform/time.h"

namespace rf {

namespace {
constexpr float kFootTiltLimit = 0.28f;  // height difference of the two foot sample points
constexpr float kPelvisAngleUpper = 215.0f;
constexpr float kPelvisAngleLower = 130.0f;
constexpr float kPelvisAngleLowerOpenTrick = 110.0f;  // while trick 4 or 5 is held
constexpr float kAnchorLift = 0.02f;                  // landing anchor above the platform top
}  // namespace

void flipController::successLanding() {
  if (inTwist) {
    // Touching down during a twist is always a fall.
    bloodEffectOff = true;
    ragdollOn();
    return;
  }
  if (jumpState != "jumpFull") return;
  int foot = kLeftFoot;
  Vec3 sampleA{0, 0.3f, 0}, sampleC{0, -0.1f, 0};
  if (nameFoot == "rightFoot") {
    rightFoot = true;
    foot = kRightFoot;
    sampleA = {0, -0.3f, 0};
    sampleC = {0, 0.1f, 0};
  }
  Transform* footPart = part(foot);
  Transform* pelvis = part(kPelvis);
  if (!footPart || !pelvis) return;
  // How much higher one end of the foot is than the other. (Taken as the difference of the two
  // heights: their absolute values would read a foot on its toes as flat below y = 0.)
  const float tilt =
      std::fabs(footPart->transformPoint(sampleA).y - footPart->transformPoint(sampleC).y);
  const float lower =
      currentFlip == 4 || currentFlip == kTwist ? kPelvisAngleLowerOpenTrick : kPelvisAngleLower;
  const float z = pelvis->eulerAngles().z;
  takeContact();
  facts.landingTested = true;
  facts.angleAccepted = z < kPelvisAngleUpper && z > lower;
  facts.footFlat = tilt < kFootTiltLimit;
  if (!(tilt < kFootTiltLimit && z < kPelvisAngleUpper && z > lower)) {
    bloodEffectOff = true;
    ragdollOn();
    return;
  }

  levelManager* level = levelManager::currentLevelManager;
  currentFlip = kNoFlip;
  if (level) level->flipButtonsOff();
  jumpState = "success";
  if (rigidbodyTaz) {
    rigidbodyTaz->setDrag(std::numeric_limits<float>::infinity());
    rigidbodyTaz->setAngularDrag(std::numeric_limits<float>::infinity());
    rigidbodyTaz->setKinematic(true);
  }
  setBool("landing", true);
  const int anchor = rightFoot ? kRightFootEnd : kLeftFootEnd;
  const Vec3 end = partPosition(anchor);
  rpevRightStopaVec = {end.x, targetOnGandY + kAnchorLift, end.z};
  pin(anchor);
  const Vec3 footAt = footPart->position();
  facts.landedClean = true;
  noteEnd();
  resetJump();
  if (groundLanding) {
    if (level) level->fallOn();
    return;
  }
  if (landingEffect) {
    landingEffect->clear();
    landingEffect->transform().setPosition(rpevRightStopaVec);
    landingEffect->play();
    if (flipRecorder::instance) flipRecorder::instance->recordSmokeEffect(rpevRightStopaVec);
  }
  if (isHandStay) flipCount -= 1;
  if (level)
    level->heroLanding(rpevRightStopaVec, footAt, flipCount,
                       std::fabs(rotatePoint.x - partPosition(kRightFootEnd).x),
                       std::fabs(rotatePoint.y - targetOnGandY));
}

void flipController::ragdollOn() {
  if (jumpState != "jumpFull" && jumpState != "prepareRotate") return;
  takeContact();
  noteEnd();
  // The ragdoll never starts upward: a fall while rising goes down at the same speed.
  if (forceVector.y > 0) forceVector.y = -forceVector.y;
  const int impact = random().range(1, 5);
  playSound(impact, 0.2f, 0);
  playSound(5, 0.3f, 1);
  levelManager* level = levelManager::currentLevelManager;
  currentFlip = kNoFlip;
  if (level) level->flipButtonsOff();
  jumpState = "fall";

  if (heroAnimator) heroAnimator->object().setActive(false);
  Transform* ragdollRoot = transformPartRagdoll.empty() ? nullptr : transformPartRagdoll[0].get();
  if (ragdollRoot) ragdollRoot->object().setActive(true);
  // The ragdoll takes over the pose part for part; its last two parts are its own.
  const size_t n =
      std::min<size_t>(21, std::min(transformPart.size(), transformPartRagdoll.size()));
  for (size_t i = 0; i < n; ++i) {
    Transform* from = transformPart[i].get();
    Transform* to = transformPartRagdoll[i].get();
    if (!from || !to) continue;
    to->setPosition(from->position());
    to->setRotation(from->rotation());
  }
  for (Ref<Rigidbody>& body : rigidbodyPartRagdoll) {
    if (!body) continue;
    body->setKinematic(false);
    body->setVelocity(forceVector);
  }
  forceVector = Vec3{0};
  if (cameraController::activeCamera && !rigidbodyPartRagdoll.empty() && rigidbodyPartRagdoll[0])
    cameraController::activeCamera->target = &rigidbodyPartRagdoll[0]->transform();
  if (bloodEffect && !bloodEffectOff) {
    bloodEffect->transform().setPosition(collisionPoint);
    bloodEffect->play();
    if (flipRecorder::instance) flipRecorder::instance->recordSmokeEffect(collisionPoint);
  }
  if (level) level->fallOn();
  if (flipRecorder::instance) flipRecorder::instance->swapTransformPart(transformPartRagdoll);
}

}  // namespace rf
