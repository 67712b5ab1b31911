#pragma once
// The hero of a level: one copy of the level's hero template per attempt, placed at a jump
// position by setup(), driven by the level driver's button events, and ended by a clean landing
// or a ragdoll fall.
//
// Jump states (jumpState), in order; nothing leads back:
//   ""              standing by at the jump position
//   "prepare"       crouching, feet pinned (0.65 s), then
//   "prepareRotate" frozen pose leaning over the edge, or swinging on the bar
//   "standUpToJump" stand-up animation, feet pinned, until the leg is straight
//   "jump"          first 0.3 s of flight, contacts ignored
//   "jumpFull"      flight with solid feet
//   "success"       landed, settling upright     | "fall"  ragdoll
//
// Time. Everything that moves the body or counts toward the score runs on the fixed step (the
// hero's animator advances on the fixed step too, before fixedUpdate), and the hero's timers are
// deferred calls, which fall due at the step their time falls in. So a jump depends only on the
// game time of the presses and releases, never on the frame rate. One step does, in order, what
// the game's three updates do: the after-animation work (velocity capture, crouch timer, lean, bar
// swing, stand-up check and take-off, landing settle), then somersault counting and the twist,
// then the pinning. At 0.02 s a full-speed spin (10 rad/s) turns 11.5 degrees a step, so it never
// steps past the 25-degree counting window.
//
// The lean is taken in closed form: after t seconds of leaning the body has turned
// 1.3 * (t + 50 t^2) degrees (a lean speed that starts at 1 and grows by 100 a second), and each
// step turns by the difference of that angle between its end and its start, ending exactly at the
// lean time. Summed per frame, the speed-times-frame-time form drifts with the frame length
// (by 65 t * frame time degrees), so a slow device would lean further than a fast one.
//
// Files: flip_controller.cpp (placement, state machine, deferred calls), hero_motion.cpp (the
// step: pinning, lean, bar swing, take-off, twist, somersault count, drags), hero_landing.cpp
// (landing test, ragdoll fall), hero_facts.cpp (the facts of the jump for the player's feedback).

#include <string>
#include <string_view>
#include <vector>

#include "hero/jump_facts.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace rf {

class flipController : public Component {
  RF_COMPONENT(flipController)
 public:
  // Rig indices with a role (transformPart).
  static constexpr int kRoot = 0, kPelvis = 1, kLeftFoot = 4, kLeftFootEnd = 5, kRightUpperLeg = 6,
                       kRightFoot = 8, kRightFootEnd = 9, kLeftHand = 14, kRightHand = 17;
  static constexpr int kNoFlip = 50;
  static constexpr int kTwist = 5;

  // --- fields, in the game's declaration order ----------------------------------------------
  std::vector<float> speedFlip = std::vector<float>(6, 0.0f);  // per trick 0..5
  Ref<Animator> heroAnimator;                                  // template
  Ref<Rigidbody> rigidbodyTaz;                                 // pelvis body, template
  std::vector<Ref<Transform>> transformPart = std::vector<Ref<Transform>>(21);
  float targetOnGandY = 0;         // top of the platform last touched by a foot
  Vec3 rpevRightStopaVec{0};       // anchor point of the feet
  unsigned char numberTouch = 0;   // template value, unread
  Quat basicQuartion{1, 0, 0, 0};  // upright pelvis orientation for the facing (x, y, z, w)
  float flipSpeed = 0;
  float jumpPower = 0;
  std::string jumpState;
  float timer = 0;
  float prepareRotateSpeed = 0;
  int currentJumpTouch = 0;
  std::vector<Ref<Rigidbody>> rigidbodyPartRagdoll = std::vector<Ref<Rigidbody>>(11);
  std::vector<Ref<Transform>> transformPartRagdoll = std::vector<Ref<Transform>>(23);
  Vec3 forceVector{0};
  std::vector<Ref<BoxCollider>> successColliders = std::vector<Ref<BoxCollider>>(2);
  Vec3 rotatePoint{0};
  Ref<ParticleEffect> bloodEffect;
  Vec3 collisionPoint{0};
  Ref<ParticleEffect> landingEffect;
  std::string startDirection;  // "left" or "right"
  float flipDirection = 0;     // +1 or -1
  Vec3 sidDownRotateDirection{0};
  std::string startColliderSide;  // "leftSide" or "rightSide"
  bool isHandStay = false;
  bool isHorizontalbar = false;
  bool dontRotate = false;
  bool resetStayAnim = false;
  int currentFlip = kNoFlip;
  float prevFlipSpeed = 0;
  float currentStartFlipSpeed = 0;
  int numberFlipAfterJumpFull = 0;
  bool doFlipAfterJumpFull = false;
  int flipCount = 0;
  bool flipCalc = false;
  bool inTwist = false;
  float currentTwistAngle = 0;
  int currentFlipAfterTwist = kNoFlip;
  float prepareRotateRange = 0;
  float prepareRotateTimer = 0;
  bool bloodEffectOff = false;
  bool finalLanding = false;
  bool groundLanding = false;
  std::string nameFoot;
  bool rightFoot = false;

  // What this attempt's jump did, for the player's feedback (hero_facts.cpp). Written as the
  // jump happens; read, never written, by the level driver.
  jumpFacts facts;

  flipController();
  void describe(Fields& f) override;
  void start() override;
  // The hero's step (see Time above).
  void fixedUpdate() override;

  // --- operations other parts call ----------------------------------------------------------
  void setup(Vec3 startPoint, const std::string& colliderSide, bool handStay);
  void swapStance(bool isHand);
  void setJump();
  void doJump();
  void setFlipState(bool touchUp, int numberFlip);
  void resetJump();
  void successLanding();
  void ragdollOn();
  void rbDragIncrement();
  void stopRigidbodySimulation();
  void addForce();
  // A contact that may end the jump, told by fallCollision before it decides; the one the hero
  // acts on becomes the jump's first contact. `footAgainstSide`: a foot met a platform's side.
  void noteContact(const Collision& c, bool footAgainstSide = false);

 private:
  void doFlip(int flipNumber);
  void invokeFlipAfter();
  void setJumpFull();
  // The somersault turns in the back sense: facing "left" with flipDirection -1, or facing
  // anything else with +1.
  bool backSense() const;
  bool airborne() const { return jumpState == "jump" || jumpState == "jumpFull"; }
  bool knownTrick(int number) const;
  // Holds part `anchorPart` (a foot end point) on rpevRightStopaVec by moving the pelvis in x and
  // y.
  void pin(int anchorPart);

  // The parts of the step (hero_motion.cpp), `h` its length in seconds.
  void afterAnimationStep(float h);
  void lean(float h);
  void swingOnBar(float h);
  void countFlips();
  void twist(float h);
  void pinForState();
  // A hero that comes to rest in the air state has met something during the first 0.3 s of the
  // flight, when contacts do not count, and stays in touch with it: the contact never begins
  // again, so no landing or fall would ever end the jump. Resting that long is a fall.
  void fallWhenAtRest(float h);
  float restingTime_ = 0;  // seconds the pelvis has been nearly still in "jumpFull"

  // The facts of the jump (hero_facts.cpp). The last contact told, until the hero acts on one:
  jumpFacts pendingContact_;
  // The pelvis's spin about z at the start of the last airborne step, before that step's
  // contacts: the sense the body turns in.
  float spinBeforeStep_ = 0;
  void noteStep();
  // The jump ends: the contact told last becomes the first contact (once), with the twist.
  void takeContact();
  // Where the jump went: start point, landing point, the zone's ends.
  void noteEnd();

  Transform* part(int index) const;
  Vec3 partPosition(int index) const;
  void setHandTriggers(bool trigger);
  void setBool(std::string_view name, bool value);
  void playState(std::string_view state);
  // Plays a clip on the level driver's sound source and records it for the replay.
  void playSound(int clip, float volume, int source);
  static Ref<ParticleEffect> effectNamed(std::string_view name);
};

}  // namespace rf
