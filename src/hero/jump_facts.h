#pragma once
// What one jump did, as the hero saw it: filled in by the hero while the jump happens and read by
// the level driver when it ends, to tell the player why it was lost or how clean it was
// (level/landing_feedback.h). The hero keeps one record per attempt (a new hero, a new record);
// nothing in the hero's own decisions reads it.
//
// Lengths are metres in the world, angles degrees; x is the axis the jumps run along.

#include "platform/scene.h"

namespace rf {

// Which part of the body made the contact that ended the jump.
enum class bodyPart {
  none,  // the jump has not ended on a contact (yet)
  feet,  // a foot collider
  head,
  hands,  // hands and forearms
  back,   // the torso or an upper arm, struck on the back
  front,  // ... on the chest and belly
  side,   // ... on one side, the shoulder's
  legs,   // thighs and shins
};

struct jumpFacts {
  // The take-off impulse was given: the hero left the edge (or let go of the bar).
  bool tookOff = false;
  // The jump is over: a clean landing or a fall.
  bool ended = false;
  // The landing test passed: both the body's angle and the foot's tilt were good enough.
  bool landedClean = false;
  // The fall began with the hero at rest in the air state, on something he met in the first
  // 0.3 s of the flight, when contacts do not count; the contact below is that one.
  bool restedInAir = false;

  // --- the contact that ended the jump (the first one the hero acts on) -----------------------
  bodyPart firstContact = bodyPart::none;
  Vec3 contactPoint{0};
  // It was on the support the jump started from (its platform or bar).
  bool onStartSupport = false;
  // A foot met a platform's side, both foot ends below its top.
  bool footAgainstSide = false;
  // The hero was in the middle of a twist (a touch-down then is always a fall).
  bool duringTwist = false;
  // The body's angle from upright at that contact, in the plane of the jump: 0 upright, 180
  // head down. Positive when the body has turned past upright in the sense it spins in
  // (over-rotated), negative when it has not turned far enough yet (under-rotated).
  float uprightError = 0;
  // For a foot on a platform: the game's own landing test, whether it ran, and its two halves.
  bool landingTested = false;
  bool angleAccepted = false;  // the pelvis inside the upright window
  bool footFlat = false;       // the foot's tilt below the limit

  // --- where the jump went ---------------------------------------------------------------------
  float startX = 0;    // the jump position's start point
  float landingX = 0;  // a landing's anchor point, or the contact point of a fall
  float landingY = 0;
  // The landing zone's ends (the driver's end lines) when the jump ended; zoneFrom <= zoneTo.
  bool zoneKnown = false;
  float zoneFrom = 0;
  float zoneTo = 0;
};

}  // namespace rf
