#pragma once
// The line that tells the player after each jump why it was lost, or how clean it was: a pure
// function of the hero's facts of the jump (hero/jump_facts.h) and of what the driver's zone test
// made of it, in the language selected (ui/local_text.h, keys "landing.*").
//
// One reason per line. When several apply, the first of this order is the one told:
//   1. never left the edge: the jump fell before the take-off, or its first contact was on the
//      support it started from (only for a lost jump)
//   2. another part than the feet struck first: the head, the back, the chest, a side, the
//      hands, the legs
//   3. the feet came down in the middle of a twist
//   4. over- or under-rotated: the body outside the upright window when the foot touched, by its
//      angle from upright
//   5. the foot not flat enough (the body's angle was good)
//   6. a foot against a platform's side: short of the zone or past it when the zone counts,
//      otherwise just that
//   7. a clean landing outside the zone: short of it or past it, by the distance to its nearer end
//   8. a clean landing: the distance to the zone's centre (when the zone counts) and the angle
//      from upright
// A fall that none of these explains (the hero came to rest in the air with nothing known) says
// only that the balance was lost.
//
// Numbers: metres to one decimal, degrees whole; a miss is never told as "0.0 m" or "0°" (at
// least 0.1 m, 1°).

#include <string>

#include "hero/jump_facts.h"

namespace rf {

class levelManager;

// What the driver's zone test made of the jump.
enum class zoneVerdict {
  notCounted,  // free mode: no zone decides
  inside,      // a landing inside the zone
  outside,     // a landing outside it, or a fall (which never counts as inside)
};

enum class landingReason {
  neverLeft,
  head,
  back,
  front,
  side,
  hands,
  legs,
  midTwist,
  overRotated,
  underRotated,
  footNotFlat,
  footAgainstSide,
  shortOfZone,
  pastZone,
  clean,
  cleanNoZone,
  lostBalance,
};

// The one most telling reason (the order above).
landingReason landingReasonOf(const jumpFacts& facts, zoneVerdict verdict);

// The line for the player, without markup.
std::string landingFeedbackLine(const jumpFacts& facts, zoneVerdict verdict);

// Metres from the zone's nearer end to the landing point, for a landing short of it or past it
// (0 inside the zone, or without one).
float landingMissDistance(const jumpFacts& facts);

namespace level {
// The driver's side: the line of the current hero's jump on the game page and on the fall page
// (coloured for a lost or a clean jump), and both cleared again.
void showLandingFeedback(levelManager& m, zoneVerdict verdict);
void clearLandingFeedback(levelManager& m);
}  // namespace level

}  // namespace rf
