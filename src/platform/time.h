#pragma once
// Game time and random numbers.
//
// Game time runs at `timeScale` times real time. Fixed steps are 0.02 s of game time; with a time
// scale of 0 none runs and the game-time frame delta is 0. The steps fall at the same game times
// whatever the frame rate: the n-th has the game time n × 0.02 s and runs in the frame that
// reaches that time, so by any game time the same steps have run at 30, 60 or 144 frames a
// second. Deferred calls (Component::invoke) run in game time too, and fall due at a fixed step:
// a call due by a step's time runs right before that step, one scheduled inside a step counts
// its delay from the step's time.
//
// restartSteps() starts that grid anew at the present moment (the n-th step then falls
// n × 0.02 s after it): an attempt that starts there plays out the same whenever it starts.
//
// One frame: input and host messages -> each fixed step the frame reaches: the due deferred
// calls, the fixed-step animators (Animator::fixedStep), fixedUpdate, the physics step, contact
// and trigger callbacks -> update -> the deferred calls due by the frame's time -> the per-frame
// animation -> lateUpdate -> what was destroyed goes -> a requested scene switch -> render.
// So whatever moves the play or counts toward the score belongs in fixedUpdate (and the fixed
// step's deferred calls); update and lateUpdate are for what only shows.

#include <cstdint>

namespace rf {

class Time {
 public:
  virtual ~Time() = default;
  // Game-time seconds of this frame (0 while the time scale is 0).
  virtual float deltaTime() const = 0;
  // Real seconds of this frame.
  virtual float unscaledDeltaTime() const = 0;
  // Game seconds since the start of the run; inside a fixed step (its deferred calls, its
  // animators, fixedUpdate, contacts) the game time of that step.
  virtual double time() const = 0;
  virtual float timeScale() const = 0;
  virtual void setTimeScale(float scale) = 0;  // negative values are taken as 0
  // 0.02 s of game time; inside fixedUpdate, deltaTime() returns it too.
  virtual float fixedDeltaTime() const = 0;
  // The fixed steps from here on fall at this moment + n × 0.02 s of game time (n from 1): the
  // step's time inside a fixed step, the frame's start before the frame's first step (when its
  // input was read), the frame's time after its last step and between frames.
  virtual void restartSteps() = 0;
  virtual uint64_t frameCount() const = 0;
};

Time& time();

// Seedable random numbers; every draw of the game comes from here (--seed N).
class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(uint64_t seed) = 0;
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int range(int minInclusive, int maxExclusive) = 0;
  // A float in [minInclusive, maxInclusive].
  virtual float range(float minInclusive, float maxInclusive) = 0;
  virtual float value() = 0;  // [0, 1]
};

Random& random();

}  // namespace rf
