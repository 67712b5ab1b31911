#include "engine/core/clock.h"

namespace rf::engine {

int Clock::beginFrame(float realDt) {
  if (realDt < 0) realDt = 0;
  ++frames_;
  unscaled_ = realDt;
  delta_ = realDt * scale_;
  time_ += delta_;
  accumulator_ += static_cast<double>(delta_);
  int steps = 0;
  // A small tolerance so that 1/60 s frames at scale 1.2 do not drift a step late by rounding.
  while (accumulator_ + 1e-9 >= kFixedStep) {
    accumulator_ -= kFixedStep;
    if (++steps == kMaxStepsPerFrame) {
      accumulator_ = 0;
      break;
    }
  }
  return steps;
}

void Clock::reset() { *this = Clock(); }

}  // namespace rf::engine
