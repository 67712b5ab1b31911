/*
 * Turns the facts of a finished jump into one coloured line for the player. The facts and the zone
 * verdict are first reduced to a single reason, by tests whose order decides which cause is told;
 * the reason then picks the words and the numbers that go into them. The level functions at the
 * end write that line to both labels or clear them, and the rest works on its arguments alone.
 */
#include "level/landing_feedback.h"

#include <algorithm>
#include <cmath>

#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "level/level_widgets.h"
#include "ui/local_text.h"

namespace rf {

namespace {

// The least a miss is told as, so that a landing on an end line is not "0.0 m" short.
constexpr float kLeastMiss = 0.1f;
// Used for over- and under-rotation only: an error of 0.3° rounds to 0 and is told as 1°, while a
// clean landing may read 0°.
constexpr long kLeastDegrees = 1;

// Lost jumps read warm, clean ones cool; both stay readable over the sky by day and by night.
constexpr const char* kLostColour = "<color=#FFB074>";
constexpr const char* kCleanColour = "<color=#8CE6B0>";

// Tenths of a metre, written without the locale's decimal sign.
std::string metres(float m) {
  // Rounding to whole tenths first lets the carry reach the metres: 1.96 gives 20 tenths and reads
  // "2.0".
  const long tenths = std::lround(std::max(0.0f, m) * 10.0f);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The sign is dropped because the wording already says which way the body was off: -12.4 reads
// "12".
std::string degrees(float d, long least = 0) {
  return std::to_string(std::max(least, std::lround(std::fabs(d))));
}

struct Miss {
  bool missed = false;
  bool isShort = false;  // before the zone's nearer end, seen from the start
  float by = 0;
};

// A point exactly on an end line counts as a miss with a distance of 0. Without a known zone
// nothing is missed.
Miss missOf(const jumpFacts& f) {
  Miss m;
  if (!f.zoneKnown) return m;
  const float x = f.landingX;
  if (x > f.zoneFrom && x < f.zoneTo) return m;
  // The jump runs from the start point toward the zone.
  const bool towardPlusX = (f.zoneFrom + f.zoneTo) * 0.5f >= f.startX;
  const bool belowFrom = x <= f.zoneFrom;
  m.missed = true;
  // Below the zone is short when jumping toward plus x and past when jumping the other way. With a
  // zone from 10 to 14 and a landing at 9.5, a start at 0 gives short by 0.5, a start at 20 gives
  // past by 0.5.
  m.isShort = towardPlusX == belowFrom;
  m.by = belowFrom ? f.zoneFrom - x : x - f.zoneTo;
  return m;
}

landingReason missReason(const Miss& m) {
  return m.isShort ? landingReason::shortOfZone : landingReason::pastZone;
}

}  // namespace

float landingMissDistance(const jumpFacts& facts) {
  const Miss m = missOf(facts);
  return m.missed ? m.by : 0.0f;
}

landingReason landingReasonOf(const jumpFacts& f, zoneVerdict verdict) {
  const bool lost = !f.landedClean || verdict == zoneVerdict::outside;
  // A clean landing back on the start support is told this way only when the verdict is outside;
  // in free mode it still counts as clean.
  if (lost && (!f.tookOff || f.onStartSupport)) return landingReason::neverLeft;
  if (f.landedClean) {
    if (verdict == zoneVerdict::inside) return landingReason::clean;
    if (verdict == zoneVerdict::notCounted) return landingReason::cleanNoZone;
    const Miss m = missOf(f);
    // The verdict comes from the caller and the miss from the recorded ends, so an outside verdict
    // without a measurable miss falls back to the lost balance.
    return m.missed ? missReason(m) : landingReason::lostBalance;
  }
  switch (f.firstContact) {
    case bodyPart::head:
      return landingReason::head;
    case bodyPart::back:
      return landingReason::back;
    case bodyPart::front:
      return landingReason::front;
    case bodyPart::side:
      return landingReason::side;
    case bodyPart::hands:
      return landingReason::hands;
    case bodyPart::legs:
      return landingReason::legs;
    case bodyPart::none:
      return landingReason::lostBalance;
    case bodyPart::feet:
      break;
  }
  if (f.duringTwist) return landingReason::midTwist;
  // Both halves of the test start out false, so they mean something only once it has run;
  // otherwise an untested foot contact would be told as a rotation error.
  if (f.landingTested && !f.angleAccepted)
    return f.uprightError > 0 ? landingReason::overRotated : landingReason::underRotated;
  if (f.landingTested && !f.footFlat) return landingReason::footNotFlat;
  if (f.footAgainstSide) {
    const Miss m = missOf(f);
    // The distance is the more useful thing to tell, but only where a zone decides the jump.
    if (verdict != zoneVerdict::notCounted && m.missed) return missReason(m);
    return landingReason::footAgainstSide;
  }
  return landingReason::lostBalance;
}

std::string landingFeedbackLine(const jumpFacts& f, zoneVerdict verdict) {
  const landingReason r = landingReasonOf(f, verdict);
  // Worked out for every reason, but only the short and past lines show it.
  const float miss = std::max(kLeastMiss, landingMissDistance(f));
  switch (r) {
    case landingReason::neverLeft:
      return localWords("landing.neverLeft", "没能离开起跳处");
    case landingReason::head:
      return localWords("landing.head", "头部先着地");
    case landingReason::back:
      return localWords("landing.back", "背部先着地");
    case landingReason::front:
      return localWords("landing.front", "胸口先着地");
    case landingReason::side:
      return localWords("landing.side", "侧身先着地");
    case landingReason::hands:
      return localWords("landing.hands", "双手先着地");
    case landingReason::legs:
      return localWords("landing.legs", "腿部先着地");
    case landingReason::midTwist:
      return localWords("landing.twist", "转体还没完成就着地了");
    case landingReason::overRotated:
      return localFormat("landing.over", "转过头了：超过直立 {0}°",
                         {degrees(f.uprightError, kLeastDegrees)});
    case landingReason::underRotated:
      return localFormat("landing.under", "转得不够：离直立还差 {0}°",
                         {degrees(f.uprightError, kLeastDegrees)});
    case landingReason::footNotFlat:
      return localWords("landing.footNotFlat", "脚没有踩平");
    case landingReason::footAgainstSide:
      return localWords("landing.footAgainstSide", "脚撞上了平台侧面");
    case landingReason::shortOfZone:
      return localFormat("landing.short", "离落地区还差 {0} 米", {metres(miss)});
    case landingReason::pastZone:
      return localFormat("landing.past", "超出落地区 {0} 米", {metres(miss)});
    case landingReason::clean: {
      // With a zone from 10 to 14 the centre is 12, so a landing at 12.7 reads "0.7", as does one
      // at 11.3.
      const float centre = std::fabs(f.landingX - (f.zoneFrom + f.zoneTo) * 0.5f);
      return localFormat("landing.clean", "漂亮！离中心 {0} 米，偏离直立 {1}°",
                         {metres(centre), degrees(f.uprightError)});
    }
    case landingReason::cleanNoZone:
      return localFormat("landing.cleanNoZone", "漂亮！偏离直立 {0}°", {degrees(f.uprightError)});
    case landingReason::lostBalance:
      break;
  }
  return localWords("landing.lostBalance", "失去了平衡");
}

namespace level {

void showLandingFeedback(levelManager& m, zoneVerdict verdict) {
  const flipController* hero = m.currentFlipController.get();
  // The tutorial guides the jump with its own hints.
  if (!hero || m.inJumpHelp) return;
  const landingReason r = landingReasonOf(hero->facts, verdict);
  const bool clean = r == landingReason::clean || r == landingReason::cleanNoZone;
  // The colour tags are added here, so the line itself stays free of markup for other callers.
  const std::string line = std::string(clean ? kCleanColour : kLostColour) +
                           landingFeedbackLine(hero->facts, verdict) + "</color>";
  for (const Ref<Text>* label : {&m.landingFeedbackText, &m.fallPage_landingFeedbackText}) {
    setText(*label, line);
    show(*label, true);
  }
}

void clearLandingFeedback(levelManager& m) {
  // Hidden with its backing, which would show as an empty bar.
  for (const Ref<Text>* label : {&m.landingFeedbackText, &m.fallPage_landingFeedbackText}) {
    setText(*label, "");
    show(*label, false);
  }
}

}  // namespace level

}  // namespace rf
