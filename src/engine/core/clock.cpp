#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/number_text.h"

namespace rf::engine {

double Clock::seconds(float s) {
  if (!std::isfinite(s)) return static_cast<double>(s);
  // The shortest text that reads back as the same float is the decimal it was written as.
  return shortestDecimal(s);
}

void Clock::setTimeScale(float s) {
  scaleSet_ = s > 0 ? s : 0;
  scale_ = seconds(scaleSet_);
}

int Clock::beginFrame(double realDt) {
  // Nothing a frame could last (negative, not a number) counts as 0, and no frame as more than
  // 1e6 s, so that the grid of steps keeps a step's precision.
  realDt = realDt > 0 ? std::min(realDt, 1e6) : 0;
  ++frames_;
  frameStart_ = time_;
  inSteps_ = true;
  stepRunThisFrame_ = false;
  unscaled_ = realDt;
  delta_ = realDt * scale_;
  // Compensated: the sum of 144 frames of 1/144 s is 1 s to the last bit, not 144 roundings off.
  const double y = delta_ - timeCompensation_;
  const double t = time_ + y;
  timeCompensation_ = (t - time_) - y;
  time_ = t;
  // The steps on the grid that this frame's time reaches: a few at most in play, counted; a
  // stall's many are found by division (which only estimates) and skipped but for the last
  // kMaxStepsPerFrame.
  int due = 0;
  while (reached(stepTime(steps_ + due + 1), time_)) {
    if (++due <= kMaxStepsPerFrame) continue;
    uint64_t last = static_cast<uint64_t>(std::floor((time_ - origin_) / kFixedStepSeconds));
    while (last > steps_ && !reached(stepTime(last), time_)) --last;
    while (reached(stepTime(last + 1), time_)) ++last;
    steps_ = last - kMaxStepsPerFrame;
    due = kMaxStepsPerFrame;
    break;
  }
  stepsLeft_ = due;
  return due;
}

void Clock::beginFixedStep() {
  ++steps_;
  fixedTime_ = stepTime(steps_);
  inFixedStep_ = true;
  stepRunThisFrame_ = true;
  if (stepsLeft_ > 0) --stepsLeft_;
}

double Clock::presentMoment() const {
  if (inFixedStep_) return fixedTime_;
  if (!inSteps_) return time_;
  return stepRunThisFrame_ ? fixedTime_ : frameStart_;
}

void Clock::restartSteps() {
  origin_ = presentMoment();
  steps_ = 0;
  if (!inSteps_) return;
  int due = 0;
  while (due < kMaxStepsPerFrame && reached(stepTime(static_cast<uint64_t>(due) + 1), time_))
    ++due;
  stepsLeft_ = due;
}

void Clock::reset() { *this = Clock(); }

}  // namespace rf::engine
