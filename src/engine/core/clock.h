#pragma once
// Game time: the frame delta, the time scale and the fixed-step accumulator.

#include <cstdint>

#include "platform/time.h"

namespace rf::engine {

class Clock final : public Time {
 public:
  static constexpr float kFixedStep = 0.02f;
  // More steps than this in one frame are dropped (a long stall must not snowball).
  static constexpr int kMaxStepsPerFrame = 8;

  float deltaTime() const override { return inFixedStep_ ? kFixedStep : delta_; }
  float unscaledDeltaTime() const override { return unscaled_; }
  double time() const override { return inFixedStep_ ? fixedTime_ : time_; }
  float timeScale() const override { return scale_; }
  void setTimeScale(float s) override { scale_ = s > 0 ? s : 0; }
  float fixedDeltaTime() const override { return kFixedStep; }
  uint64_t frameCount() const override { return frames_; }

  // Starts a frame of `realDt` seconds; returns how many fixed steps it takes.
  int beginFrame(float realDt);
  void beginFixedStep() { inFixedStep_ = true; }
  void endFixedStep() {
    inFixedStep_ = false;
    fixedTime_ += kFixedStep;
  }
  void reset();

 private:
  float delta_ = 0, unscaled_ = 0, scale_ = 1;
  double time_ = 0, fixedTime_ = 0, accumulator_ = 0;
  uint64_t frames_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace rf::engine
