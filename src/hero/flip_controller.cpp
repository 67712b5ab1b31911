// Placeholder until the hero's state machine lands.
#include "hero/flip_controller.h"

namespace rf {

flipController::flipController() {}

void flipController::describe(Fields& f) {
  RF_FIELDS(f, speedFlip, heroAnimator, rigidbodyTaz, transformPart, targetOnGandY,
            rpevRightStopaVec, numberTouch, basicQuartion, flipSpeed, jumpPower, jumpState, timer,
            prepareRotateSpeed, currentJumpTouch, rigidbodyPartRagdoll, transformPartRagdoll,
            forceVector, successColliders, rotatePoint, bloodEffect, collisionPoint, landingEffect,
            startDirection, flipDirection, sidDownRotateDirection, startColliderSide, isHandStay,
            isHorizontalbar, dontRotate, resetStayAnim, currentFlip, prevFlipSpeed,
            currentStartFlipSpeed, numberFlipAfterJumpFull, doFlipAfterJumpFull, flipCount,
            flipCalc, inTwist, currentTwistAngle, currentFlipAfterTwist, prepareRotateRange,
            prepareRotateTimer, bloodEffectOff, finalLanding, groundLanding, nameFoot, rightFoot);
}

void flipController::start() {}
void flipController::fixedUpdate() {}
void flipController::setup(Vec3, const std::string&, bool) {}
void flipController::swapStance(bool) {}
void flipController::setJump() {}
void flipController::doJump() {}
void flipController::setFlipState(bool, int) {}
void flipController::resetJump() {}
void flipController::successLanding() {}
void flipController::ragdollOn() {}
void flipController::rbDragIncrement() {}
void flipController::stopRigidbodySimulation() {}
void flipController::addForce() {}
void flipController::doFlip(int) {}
void flipController::invokeFlipAfter() {}
void flipController::setJumpFull() {}
bool flipController::backSense() const { return false; }
void flipController::pin(int) {}

}  // namespace rf
