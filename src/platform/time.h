#pragma once
// Game time and random numbers.
//
// Game time runs at `timeScale` times real time. Fixed steps are 0.02 s of game time; with a time
// scale of 0 none runs and the game-time frame delta is 0. Deferred calls (Component::invoke) run
// in game time too.

#include <cstdint>

namespace rf {

class Time {
 public:
  virtual ~Time() = default;
  // Game-time seconds of this frame (0 while the time scale is 0).
  virtual float deltaTime() const = 0;
  // Real seconds of this frame.
  virtual float unscaledDeltaTime() const = 0;
  // Game seconds since the start of the run.
  virtual double time() const = 0;
  virtual float timeScale() const = 0;
  virtual void setTimeScale(float scale) = 0;  // negative values are taken as 0
  // 0.02 s of game time; inside fixedUpdate, deltaTime() returns it too.
  virtual float fixedDeltaTime() const = 0;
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
