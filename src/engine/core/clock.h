#pragma once
// Game time: the frame delta, the time scale and the fixed steps.
//
// Game time is a compensated sum in double of the frames' deltas (real delta × time scale), and
// the fixed steps lie on a grid of their own: step n (counted from 1) has the game time
// n × 0.02 s and runs in the first frame whose game time reaches it. Neither drifts with the
// number of frames, so that a game time reached at 30, 60 or 144 frames a second has run the
// same steps, including a time that falls exactly on a step (2.5 s at time scale 1.25 after
// 2 s): "reaches" allows kTolerance for the rounding of the sums, far below any frame's length.

#include <cstdint>

#include "platform/time.h"

namespace rf::engine {

class Clock final : public Time {
 public:
  // One fixed step: as deltaTime() reports it, and as the grid of step times holds it.
  static constexpr float kFixedStep = 0.02f;
  static constexpr double kFixedStepSeconds = 0.02;
  // Steps beyond this many in one frame are skipped: game time goes on, the fixed-step clock
  // keeps to it, and only the work of those steps is lost (a long stall must not snowball).
  static constexpr int kMaxStepsPerFrame = 8;
  // How far below a game time a time may lie and still count as reached (seconds).
  static constexpr double kTolerance = 1e-9;

  float deltaTime() const override {
    return inFixedStep_ ? kFixedStep : static_cast<float>(delta_);
  }
  float unscaledDeltaTime() const override { return static_cast<float>(unscaled_); }
  double time() const override { return inFixedStep_ ? fixedTime_ : time_; }
  float timeScale() const override { return scaleSet_; }
  void setTimeScale(float s) override;
  float fixedDeltaTime() const override { return kFixedStep; }
  uint64_t frameCount() const override { return frames_; }

  // The frame's game time (time() outside a fixed step), and the game time of the last fixed
  // step that ran.
  double frameTime() const { return time_; }
  double fixedTime() const { return fixedTime_; }
  // Whether game time `t` has come by `now`, either being time() of some moment.
  static bool reached(double t, double now) { return t <= now + kTolerance; }
  // A delay written in seconds as a float, as the decimal it was written as (0.3f is 0.3 s, not
  // 0.30000001 s), so that delays from a fixed step land on the grid of step times.
  static double seconds(float s);

  // Starts a frame of `realDt` real seconds; returns how many fixed steps it runs.
  int beginFrame(double realDt);
  // The next step: time() is its game time from here to endFixedStep.
  void beginFixedStep();
  void endFixedStep() { inFixedStep_ = false; }
  void reset();

 private:
  double delta_ = 0, unscaled_ = 0, scale_ = 1;
  float scaleSet_ = 1;  // as set, for timeScale()
  double time_ = 0, timeCompensation_ = 0;
  uint64_t steps_ = 0;  // steps on the grid so far, run or skipped
  double fixedTime_ = 0;
  uint64_t frames_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace rf::engine
