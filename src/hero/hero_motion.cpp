// The hero's step: pinning, crouch, lean, bar swing, stand-up and take-off, twist, somersault
// counting, the settle after a landing, and the drags. All angles in degrees, times in seconds.
#include <algorithm>
#include <limits>

#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "platform/time.h"

namespace rf {

namespace {
constexpr float kCrouchTime = 0.65f;
constexpr float kLeanFactor = 1.3f;          // degrees per unit of lean speed and second
constexpr float kLeanAcceleration = 100.0f;  // lean speed gained per second
constexpr float kBarSwingSpeed = 230.0f;     // degrees per second about the bar
constexpr float kStandUpAngle = 55.0f;       // right upper leg's local x at take-off
constexpr float kJumpFullDelay = 0.3f;
constexpr float kFlipAfterDelay = 0.2f;
constexpr float kBarImpulse = 60.0f;
constexpr float kHandStandImpulse = 30.0f;
constexpr float kTwistSpeed = 400.0f;  // degrees per second about the pelvis's own up axis
constexpr float kHalfTurn = 180.0f;
constexpr float kTimeRounding = 1e-4f;  // seconds; far below a step
constexpr float kRestSpeed = 0.3f;      // m/s: a pelvis slower than this is at rest
constexpr float kRestTime = 0.5f;       // seconds at rest in the air state that make a fall

// The lean after `t` seconds: the integral of kLeanFactor * (1 + kLeanAcceleration * t).
float leanAngle(float t) { return kLeanFactor * (t + 0.5f * kLeanAcceleration * t * t); }

// Seconds of lean before the hero stands up by himself.
float leanTime(bool left, bool handStand) {
  if (left) return handStand ? 1.05f : 1.3f;
  return handStand ? 0.95f : 1.1f;
}

Quat otherFacing(const Quat& q) { return q.x > 0.1f ? quatXYZW(0, 0, 1, 0) : quatXYZW(1, 0, 0, 0); }
}  // namespace

void flipController::fixedUpdate() {
  const float h = time().deltaTime();
  noteStep();
  afterAnimationStep(h);
  if (airborne()) {
    countFlips();
    twist(h);
    fallWhenAtRest(h);
  }
  if (!jumpState.empty()) pinForState();
}

void flipController::fallWhenAtRest(float h) {
  if (jumpState != "jumpFull" || !rigidbodyTaz) return;
  if (glm::length(rigidbodyTaz->velocity()) >= kRestSpeed) {
    restingTime_ = 0;
    return;
  }
  restingTime_ += h;
  if (restingTime_ + kTimeRounding < kRestTime) return;
  bloodEffectOff = true;
  facts.restedInAir = true;
  ragdollOn();
}

void flipController::afterAnimationStep(float h) {
  if (jumpState.empty()) return;
  if (rigidbodyTaz) forceVector = rigidbodyTaz->velocity();
  if (jumpState == "prepare") {
    if (timer >= kCrouchTime) {
      timer = 0;
      // The crouched pose freezes for the lean.
      if (heroAnimator) heroAnimator->setEnabled(false);
      prepareRotateRange = leanTime(startDirection == "left", isHandStay);
      jumpState = "prepareRotate";
    } else {
      if (!isHandStay) pin(kRightFootEnd);
      timer += h;
    }
  } else if (jumpState == "prepareRotate") {
    if (dontRotate) return;
    if (isHorizontalbar)
      swingOnBar(h);
    else
      lean(h);
  } else if (jumpState == "standUpToJump") {
    Transform* leg = part(kRightUpperLeg);
    const bool legStraight = !leg || leg->localEulerAngles().x >= kStandUpAngle;
    pin(kRightFootEnd);
    if (!legStraight && !isHandStay && !isHorizontalbar) return;
    jumpState = "jump";
    invoke("setJumpFull", kJumpFullDelay, [this] { setJumpFull(); });
    addForce();
  } else if (jumpState == "success") {
    if (Transform* pelvis = part(kPelvis))
      pelvis->setRotation(nlerp(pelvis->rotation(), basicQuartion, 2 * h));
    pin(rightFoot ? kRightFootEnd : kLeftFootEnd);
    timer += h;
  }
}

void flipController::lean(float h) {
  if (prepareRotateTimer >= prepareRotateRange) {
    doJump();
    return;
  }
  Transform* pelvis = part(kPelvis);
  // Closed form (see the header): the last step ends exactly at the lean time.
  const float from = prepareRotateTimer;
  float to = std::min(from + h, prepareRotateRange);
  // Steps summed in floats fall short of the lean time by a rounding; that is no step of its own.
  if (prepareRotateRange - to < kTimeRounding) to = prepareRotateRange;
  prepareRotateTimer = to;
  prepareRotateSpeed = 1 + kLeanAcceleration * to;
  if (pelvis)
    pelvis->rotateAround(rotatePoint, sidDownRotateDirection, leanAngle(to) - leanAngle(from));
}

void flipController::swingOnBar(float h) {
  Transform* pelvis = part(kPelvis);
  if (!pelvis) return;
  pelvis->rotateAround(rotatePoint, sidDownRotateDirection, h * kBarSwingSpeed);
  // Legs up on the way down, stretched again at the bottom of the swing.
  const float z = pelvis->localEulerAngles().z;
  const bool legUp = heroAnimator && heroAnimator->getBool("legUp");
  if (z > 130 && z < 140 && !legUp) setBool("legUp", true);
  if (z > 270 && z < 280 && legUp) setBool("legUp", false);
}

void flipController::countFlips() {
  Transform* pelvis = part(kPelvis);
  if (!pelvis) return;
  const float z = pelvis->eulerAngles().z;
  if (z > 0 && z < 25 && !flipCalc) {
    flipCalc = true;
    flipCount += 1;
  }
  if (z > 25 && pelvis->position().y > partPosition(kRightFootEnd).y && flipCalc) flipCalc = false;
}

void flipController::twist(float h) {
  if (!inTwist) return;
  Transform* pelvis = part(kPelvis);
  float step = h * kTwistSpeed;
  if (currentTwistAngle + step > kHalfTurn) {
    const float a = currentTwistAngle;
    currentTwistAngle = 0;
    basicQuartion = otherFacing(basicQuartion);
    step = kHalfTurn - a;
    if (currentFlip != kTwist) {
      // The twist button is no longer held: finish the half-turn, then release or start the
      // trick pressed during it.
      inTwist = false;
      if (pelvis) pelvis->rotate({0, 1, 0}, step);
      if (currentFlipAfterTwist == kNoFlip)
        setFlipState(true, currentFlip);
      else
        setFlipState(false, currentFlipAfterTwist);
    }
  } else {
    currentTwistAngle += step;
  }
  if (inTwist && pelvis) pelvis->rotate({0, 1, 0}, step);
}

void flipController::pinForState() {
  if (jumpState == "prepare") {
    if (timer < kCrouchTime && !isHandStay) pin(kRightFootEnd);
  } else if (jumpState == "standUpToJump") {
    pin(kRightFootEnd);
  } else if (jumpState == "success") {
    pin(rightFoot ? kRightFootEnd : kLeftFootEnd);
  }
}

void flipController::pin(int anchorPart) {
  Transform* pelvis = part(kPelvis);
  Transform* anchor = part(anchorPart);
  if (!pelvis || !anchor) return;
  const Vec3 off = anchor->position() - rpevRightStopaVec;
  pelvis->setPosition(pelvis->position() - Vec3(off.x, off.y, 0));
}

void flipController::addForce() {
  facts.tookOff = true;
  Rigidbody* body = rigidbodyTaz;
  Transform* pelvis = part(kPelvis);
  if (body && pelvis) {
    body->setKinematic(false);
    if (isHorizontalbar) {
      const bool same = (startColliderSide == "rightSide") == (startDirection == "left");
      body->addImpulse(pelvis->right() * (same ? kBarImpulse : -kBarImpulse));
      body->addAngularImpulse({0, 0, flipDirection * (backSense() ? 10.0f : 2.0f)});
    } else if (isHandStay) {
      body->addImpulse(pelvis->up() * kHandStandImpulse);
      body->addAngularImpulse({0, 0, flipDirection * 5});
    } else {
      // The rig's pelvis up axis points to the feet: this throws the body toward the head,
      // along the lean.
      body->addImpulse(pelvis->up() * -jumpPower);
      body->addAngularImpulse({0, 0, flipDirection * 5});
    }
  }
  if (doFlipAfterJumpFull)
    invoke("invokeFlipAfter", kFlipAfterDelay, [this] { invokeFlipAfter(); });
  if (levelManager* level = levelManager::currentLevelManager) level->jumpButtonOff();
}

void flipController::rbDragIncrement() {
  if (!rigidbodyTaz) return;
  rigidbodyTaz->setDrag(9);
  rigidbodyTaz->setAngularDrag(9);
}

void flipController::stopRigidbodySimulation() {
  if (!rigidbodyTaz) return;
  rigidbodyTaz->setDrag(std::numeric_limits<float>::infinity());
  rigidbodyTaz->setAngularDrag(std::numeric_limits<float>::infinity());
  rigidbodyTaz->setKinematic(true);
}

}  // namespace rf
