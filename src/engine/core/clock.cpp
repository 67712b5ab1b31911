#include "engine/core/clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rf::engine {

double Clock::seconds(float s) {
  if (!std::isfinite(s)) return static_cast<double>(s);
  // The shortest text that reads back as the same float is the decimal it was written as.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, s);
  double d = static_cast<double>(s);
  std::from_chars(text, written.ptr, d);
  return d;
}

void Clock::setTimeScale(float s) {
  scaleSet_ = s > 0 ? s : 0;
  scale_ = seconds(scaleSet_);
}

int Clock::beginFrame(double realDt) {
  if (!(realDt > 0)) realDt = 0;
  ++frames_;
  unscaled_ = realDt;
  delta_ = realDt * scale_;
  // Compensated: the sum of 144 frames of 1/144 s is 1 s to the last bit, not 144 roundings off.
  const double y = delta_ - timeCompensation_;
  const double t = time_ + y;
  timeCompensation_ = (t - time_) - y;
  time_ = t;
  // The last step on the grid that this frame's time reaches (the division only estimates it).
  auto stepTime = [](uint64_t n) { return static_cast<double>(n) * kFixedStepSeconds; };
  uint64_t last = static_cast<uint64_t>(std::max(0.0, std::floor(time_ / kFixedStepSeconds)));
  while (last > steps_ && !reached(stepTime(last), time_)) --last;
  while (reached(stepTime(last + 1), time_)) ++last;
  if (last <= steps_) return 0;
  uint64_t due = last - steps_;
  if (due > static_cast<uint64_t>(kMaxStepsPerFrame)) {
    steps_ = last - kMaxStepsPerFrame;  // the earliest are skipped, the latest run
    due = kMaxStepsPerFrame;
  }
  return static_cast<int>(due);
}

void Clock::beginFixedStep() {
  ++steps_;
  fixedTime_ = static_cast<double>(steps_) * kFixedStepSeconds;
  inFixedStep_ = true;
}

void Clock::reset() { *this = Clock(); }

}  // namespace rf::engine
