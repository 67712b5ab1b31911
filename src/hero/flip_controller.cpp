// The hero's placement, jump and flip state machine, its deferred calls and its sounds. The
// motion of the step is in hero_motion.cpp, the landing test and the fall in hero_landing.cpp.
#include "hero/flip_controller.h"

#include "hero/flip_recorder.h"
#include "level/level_manager.h"
#include "scenery/audio_effects.h"
#include "state/global_manager.h"

namespace rf {

namespace {
// Heights of the hero's root above a jump position's start point.
constexpr float kStandHeight = 2.20075f;
constexpr float kHandStandDrop = 1.156f;
// Measured down from the bar: the root hangs below the start point here, while in a handstand it
// is still 2.20075 - 1.156 = 1.04475 above it.
constexpr float kBarDrop = 1.10498f;

// Each upgrade level of the flip speed adds this to the multiplier.
constexpr float kFlipSpeedStep = 0.055f;
// The level-0 jump: what the tutorial always gets.
constexpr float kBaseJumpPower = 55.0f;
}  // namespace

flipController::flipController() {
  // Left for events of the animation clips, which may call it by name.
  registerMethod("rbDragIncrement", &flipController::rbDragIncrement);
}

void flipController::describe(Fields& f) {
  // A table of another length than the rig's is refused at its place in the scene, rather than
  // leaving a jump without a foot or a fall without a ragdoll. (Parts left empty are skipped
  // where they are used.)
  const auto rig = [&f](const char* name, size_t have, size_t want) {
    // Checked only while loading, and each call must follow the RF_FIELDS that reads its table,
    // since the size is taken at the call.
    if (f.loading() && have != want)
      f.fail(std::string(name) + " holds " + std::to_string(have) + " entries, the hero needs " +
             std::to_string(want));
  };
  RF_FIELDS(f, speedFlip);
  rig("speedFlip", speedFlip.size(), 6);
  RF_FIELDS(f, heroAnimator, rigidbodyTaz, transformPart);
  rig("transformPart", transformPart.size(), 21);
  RF_FIELDS(f, targetOnGandY, rpevRightStopaVec, numberTouch, basicQuartion, flipSpeed, jumpPower,
            jumpState, timer, prepareRotateSpeed, currentJumpTouch, rigidbodyPartRagdoll);
  rig("rigidbodyPartRagdoll", rigidbodyPartRagdoll.size(), 11);
  RF_FIELDS(f, transformPartRagdoll);
  rig("transformPartRagdoll", transformPartRagdoll.size(), 23);
  RF_FIELDS(f, forceVector, successColliders);
  rig("successColliders", successColliders.size(), 2);
  RF_FIELDS(f, rotatePoint, bloodEffect, collisionPoint, landingEffect, startDirection,
            flipDirection, sidDownRotateDirection, startColliderSide, isHandStay, isHorizontalbar,
            dontRotate, resetStayAnim, currentFlip, prevFlipSpeed, currentStartFlipSpeed,
            numberFlipAfterJumpFull, doFlipAfterJumpFull, flipCount, flipCalc, inTwist,
            currentTwistAngle, currentFlipAfterTwist, prepareRotateRange, prepareRotateTimer,
            bloodEffectOff, finalLanding, groundLanding, nameFoot, rightFoot);
}

void flipController::start() {
  prepareRotateSpeed = 1;
  // The ragdoll stays in the world when the animated hero is hidden, and is destroyed on its
  // own by the level driver.
  if (!transformPartRagdoll.empty() && transformPartRagdoll[0])
    transformPartRagdoll[0]->setParent(nullptr, true);
  bloodEffect = effectNamed("bloodEffect");
  landingEffect = effectNamed("landingEffect");
  if (rigidbodyTaz) rigidbodyTaz->setMaxAngularVelocity(10);
  // setup() leaves this flag when it changes the stance of an inactive hero; the clip is played
  // here, chosen by the stance setup() stored.
  if (resetStayAnim) {
    resetStayAnim = false;
    playState(isHandStay ? "handStay" : "stay");
  }
  if (isHorizontalbar) playState("horizontalBarStay");

  levelManager* level = levelManager::currentLevelManager;
  if (level && level->inJumpHelp) {
    jumpPower = kBaseJumpPower;
    // The upgrades are added onto the flipSpeed already in the field, so running this twice would
    // count them twice. The tutorial gets one step whatever the player has bought.
    flipSpeed += kFlipSpeedStep;
  } else {
    const statsData& stats = globalManager::tzGameData.stats;
    flipSpeed += static_cast<float>(stats.flipSpeed) * kFlipSpeedStep;
    // The upgrade level counts by its square: level 4 gives 16 * 0.5 + 55 = 63.
    jumpPower = static_cast<float>(stats.jumpPower * stats.jumpPower) * 0.5f + kBaseJumpPower;
  }
}

// --- placement ----------------------------------------------------------------------------------

void flipController::setup(Vec3 startPoint, const std::string& colliderSide, bool handStay) {
  // Reads startDirection and isHorizontalbar, so both must be set before the call. A colliderSide
  // other than the two names leaves the root's position and sidDownRotateDirection as they were,
  // though the yaw is still set.
  Transform& root = transform();
  const bool left = startDirection == "left";
  startColliderSide = colliderSide;
  // On a bar the root takes all three coordinates of the start point and the handStay argument is
  // ignored: the return comes before the stance code. The side's rotation direction is the
  // opposite of the one a platform uses.
  if (isHorizontalbar) {
    setHandTriggers(true);
    root.setPosition({startPoint.x, startPoint.y - kBarDrop, startPoint.z});
    Vec3 e = root.localEulerAngles();
    e.y = left ? -90.0f : 90.0f;
    root.setLocalEulerAngles(e);
    basicQuartion = left ? quatXYZW(1, 0, 0, 0) : quatXYZW(0, 0, 1, 0);
    if (colliderSide == "leftSide") sidDownRotateDirection = {0, 0, -1};
    if (colliderSide == "rightSide") sidDownRotateDirection = {0, 0, 1};
    rotatePoint = startPoint;
    return;
  }

  const float h = startPoint.y + kStandHeight - (handStay ? kHandStandDrop : 0.0f);
  // The hero keeps his own depth on a platform; only x and height come from the start point.
  const float z = root.position().z;
  if (colliderSide == "leftSide") {
    root.setPosition({startPoint.x - 0.1099f, h, z});
    sidDownRotateDirection = {0, 0, 1};
  }
  if (colliderSide == "rightSide") {
    root.setPosition({startPoint.x - 0.1581f, h, z});
    sidDownRotateDirection = {0, 0, -1};
  }
  Vec3 e = root.localEulerAngles();
  if (left) {
    // The yaw in a handstand is the opposite of the standing one, and goes with the 180 degree
    // roll set further down.
    e.y = handStay ? 90.0f : -90.0f;
    root.setLocalEulerAngles(e);
    root.translate({0.268f, 0, 0});
    basicQuartion = quatXYZW(1, 0, 0, 0);
  } else {
    e.y = handStay ? -90.0f : 90.0f;
    root.setLocalEulerAngles(e);
    if (handStay && colliderSide == "rightSide") root.translate({-0.04f, 0, 0});
    basicQuartion = quatXYZW(0, 0, 1, 0);
  }
  rotatePoint = startPoint;

  // Position and yaw are renewed on every call, but hand triggers, roll and clip change only with
  // the stance, so placing him again in the same stance does not restart his animation.
  if (handStay == isHandStay) return;
  setHandTriggers(handStay);
  e = root.localEulerAngles();
  e.z = handStay ? 180.0f : 0.0f;
  root.setLocalEulerAngles(e);
  if (object().activeInHierarchy())
    playState(handStay ? "handStay" : "stay");
  else
    resetStayAnim = true;
  isHandStay = handStay;
}

// Runs the whole placement again from the stored start point and side, because height, yaw and x
// offset all depend on the stance. On a bar it changes no stance.
void flipController::swapStance(bool isHand) { setup(rotatePoint, startColliderSide, isHand); }

// --- the jump -----------------------------------------------------------------------------------

void flipController::setJump() {
  if (jumpState != "fall") doJump();
}

// The first press prepares, the second takes off. Later presses still count and clear the timer
// but start nothing, until resetJump() sets the count back to 0.
void flipController::doJump() {
  if (jumpState == "fall" || jumpState == "success" || finalLanding) return;
  timer = 0;
  currentJumpTouch += 1;
  setBool("landing", false);
  if (currentJumpTouch == 2) {
    if ((isHorizontalbar || dontRotate) && flipRecorder::instance)
      flipRecorder::instance->resizeFrames = false;
    jumpState = "standUpToJump";
    // Taken again at take-off, as the foot may have moved since the first press; on a bar this is
    // the first time it is stored.
    rpevRightStopaVec = partPosition(kRightFootEnd);
    if (heroAnimator) heroAnimator->setEnabled(true);
    setBool("jump", true);
    setBool("sidDown", false);
    setBool("sidDownFront", false);
    playSound(8, 0.05f, 0);
  } else if (currentJumpTouch == 1) {
    if (isHorizontalbar) {
      setBool("legUp", true);
      jumpState = "prepareRotate";
    } else {
      rpevRightStopaVec = partPosition(kRightFootEnd);
      if (isHandStay)
        setBool("prepareJumpWithHand", true);
      else
        setBool(backSense() ? "sidDown" : "sidDownFront", true);
      jumpState = "prepare";
    }
  }
}

// Leaves jumpState, finalLanding and the flip fields alone. After "fall" or "success" doJump()
// goes on ignoring presses until jumpState is changed as well.
void flipController::resetJump() {
  currentJumpTouch = 0;
  timer = 0;
  prepareRotateSpeed = 1;
  if (rigidbodyTaz) {
    rigidbodyTaz->setDrag(0);
    rigidbodyTaz->setAngularDrag(0);
  }
  setBool("sidDown", false);
  setBool("jump", false);
  setBool("out", false);
  setBool("flip", false);
}

// --- flips --------------------------------------------------------------------------------------

void flipController::setFlipState(bool touchUp, int numberFlip) {
  // touchUp false is a press, true a release. In the air a press flips at once, or during a twist
  // is kept in currentFlipAfterTwist, where a later press replaces it. Before that it is queued
  // for invokeFlipAfter().
  if (jumpState == "fall" || jumpState == "success") return;
  const bool airborne = jumpState == "jump" || jumpState == "jumpFull";
  if (!touchUp) {
    // A trick outside the table has no speed to spin with.
    if (!knownTrick(numberFlip)) return;
    if (airborne && !inTwist) {
      if (numberFlip == kTwist) inTwist = true;
      currentFlip = numberFlip;
      doFlip(numberFlip);
    } else if (airborne) {
      currentFlipAfterTwist = numberFlip;
    } else {
      numberFlipAfterJumpFull = numberFlip;
      doFlipAfterJumpFull = true;
    }
    return;
  }
  if (airborne) {
    if (!inTwist) {
      // Only the trick now turning can be let go: press 1, press 2, release 1 leaves trick 2
      // spinning.
      if (numberFlip != currentFlip) return;
      setBool("flip", false);
      setBool(backSense() ? "outBack" : "out", true);
      // The spin after a twist keeps more of its speed than after an ordinary flip.
      const float keep = numberFlip == kNoFlip ? 0.55f : 0.35f;
      // Scales the speed asked for, not the one the body reached: a start speed of 20 spins at the
      // maximum of 10 and leaves 20 * 0.35 = 7 here.
      if (rigidbodyTaz) rigidbodyTaz->setAngularVelocity({0, 0, currentStartFlipSpeed * keep});
    }
    // A release during a twist comes straight here: animation and spin run on, inTwist stays set,
    // and the trick kept for afterwards is dropped.
    currentFlip = kNoFlip;
    currentFlipAfterTwist = kNoFlip;
  } else if (doFlipAfterJumpFull) {
    doFlipAfterJumpFull = false;
    // The deferred call is withdrawn by name, so the text must match the method's. Any trick's
    // release withdraws it, not just the queued one's.
    cancelInvoke("invokeFlipAfter");
  }
}

// Callers set currentFlip first, because the twist factor is read from it and not from flipNumber.
void flipController::doFlip(int flipNumber) {
  if (heroAnimator) heroAnimator->setInteger("flipNumber", flipNumber);
  if (rigidbodyTaz) rigidbodyTaz->setAngularVelocity(Vec3{0});
  prevFlipSpeed = flipSpeed;
  const float factor = currentFlip == kTwist && !backSense() ? 0.75f : 1.0f;
  const float speed = knownTrick(flipNumber) ? speedFlip[static_cast<size_t>(flipNumber)] : 0.0f;
  // A forward twist with table speed 8, flipDirection 1 and flipSpeed 1.1 gives 0.75 * 8 * 1 * 1.1
  // = 6.6. The sign of flipDirection sets the sense of the spin.
  currentStartFlipSpeed = factor * speed * flipDirection * flipSpeed;
  // The physics holds it at the pelvis's maximum of 10 rad/s.
  if (rigidbodyTaz) rigidbodyTaz->setAngularVelocity({0, 0, currentStartFlipSpeed});
  doFlipAfterJumpFull = false;
  setBool("out", false);
  setBool("outBack", false);
  setBool("flip", true);
}

// Starts the queued trick without looking at jumpState, so a fall or landing before it fires is
// not noticed here.
void flipController::invokeFlipAfter() {
  currentFlip = numberFlipAfterJumpFull;
  if (currentFlip == kTwist) inTwist = true;
  doFlip(currentFlip);
}

// From here the feet make solid contacts, which fallCollision needs for its landing test; a
// trigger gives none. The hands, made triggers by setup() for a handstand or a bar, turn solid
// too.
void flipController::setJumpFull() {
  jumpState = "jumpFull";
  for (Ref<BoxCollider>& foot : successColliders)
    if (foot) foot->setTrigger(false);
  if (isHandStay || isHorizontalbar) setHandTriggers(false);
}

// --- helpers ------------------------------------------------------------------------------------

bool flipController::backSense() const {
  // The same sign means opposite things for the two directions: facing left, -1 is backward;
  // otherwise +1 is. Zero counts as forward.
  return startDirection == "left" ? flipDirection < 0 : flipDirection > 0;
}

bool flipController::knownTrick(int number) const {
  return number >= 0 && static_cast<size_t>(number) < speedFlip.size();
}

Transform* flipController::part(int index) const {
  // A negative index becomes a huge size_t in the cast, so this one comparison refuses it too.
  return static_cast<size_t>(index) < transformPart.size()
             ? transformPart[static_cast<size_t>(index)].get()
             : nullptr;
}

Vec3 flipController::partPosition(int index) const {
  Transform* t = part(index);
  // A missing part yields the world origin, which callers cannot tell from a real position.
  return t ? t->position() : Vec3{0};
}

void flipController::setHandTriggers(bool trigger) {
  for (int hand : {kLeftHand, kRightHand})
    if (Transform* t = part(hand))
      if (Ref<Collider> c = t->object().getComponent<Collider>()) c->setTrigger(trigger);
}

void flipController::setBool(std::string_view name, bool value) {
  if (heroAnimator) heroAnimator->setBool(name, value);
}

void flipController::playState(std::string_view state) {
  if (heroAnimator) heroAnimator->play(state);
}

void flipController::playSound(int clip, float volume, int source) {
  if (levelManager* level = levelManager::currentLevelManager) {
    const auto& sources = level->audioSources;
    if (static_cast<size_t>(source) < sources.size() && sources[static_cast<size_t>(source)])
      sources[static_cast<size_t>(source)]->playClip(clip, volume);
  }
  // Recorded even when there is no level or no such source to play it on.
  if (flipRecorder::instance) flipRecorder::instance->recordAudioEffect(clip, volume, source);
}

Ref<ParticleEffect> flipController::effectNamed(std::string_view name) {
  Ref<Object> o = world().find(name);
  return o ? o->getComponent<ParticleEffect>() : Ref<ParticleEffect>();
}

}  // namespace rf
