#pragma once
// Game time: the frame delta, the time scale and the fixed steps.
//
// Game time is a compensated sum in double of the frames' deltas (real delta × time scale), and
// the fixed steps lie on a grid of their own: step n (counted from 1) has the game time
// origin + n × 0.02 s and runs in the first frame whose game time reaches it. Neither drifts with
// the number of frames, so that a game time reached at 30, 60 or 144 frames a second has run the
// same steps, including a time that falls exactly on a step (2.5 s at time scale 1.25 after
// 2 s): "reaches" allows kTolerance for the rounding of the sums, far below any frame's length.
//
// The origin is 0 until restartSteps() moves it to the present moment: from there on, what
// happens after that moment depends on the game time since it only, never on where the steps
// of the run so far happened to fall. The present moment is the time of the step inside a fixed
// step; before a frame's first step (its input, its messages, the starts ahead of its steps) the
// frame's start, when its input was read; between two of its steps the last step's; after its
// last step and between frames the frame's time.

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

  // Starts a frame of `realDt` real seconds; returns how many fixed steps it runs (unless the
  // grid restarts during the frame: then stepsLeft() tells).
  int beginFrame(double realDt);
  // Steps of this frame still to run.
  int stepsLeft() const { return stepsLeft_; }
  // The next step: time() is its game time from here to endFixedStep.
  void beginFixedStep();
  void endFixedStep() { inFixedStep_ = false; }
  // The frame's steps are over: from here to the next frame the present moment is its time.
  void endSteps() { inSteps_ = false; }
  // The grid of steps starts at the present moment (see the top); steps of this frame still to
  // run are then those of the new grid that the frame's time reaches.
  void restartSteps() override;
  void reset();

 private:
  double stepTime(uint64_t n) const { return origin_ + static_cast<double>(n) * kFixedStepSeconds; }
  // The game time restartSteps() starts the grid at.
  double presentMoment() const;

  double delta_ = 0, unscaled_ = 0, scale_ = 1;
  float scaleSet_ = 1;  // as set, for timeScale()
  double time_ = 0, timeCompensation_ = 0;
  double frameStart_ = 0;  // time_ before this frame's delta
  double origin_ = 0;      // the grid's step 0
  uint64_t steps_ = 0;     // steps on the grid so far, run or skipped
  double fixedTime_ = 0;
  uint64_t frames_ = 0;
  int stepsLeft_ = 0;          // of this frame
  bool inSteps_ = false;       // from beginFrame to endSteps
  bool stepRunThisFrame_ = false;
  bool inFixedStep_ = false;
};

}  // namespace rf::engine
