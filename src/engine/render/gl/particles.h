#pragma once
// Particle effects as the renderer sees them: every billboard is a function of the effect's age,
// so drawing needs no state of its own and a paused game freezes its dust mid-air.
//
// A burst gives birth to all its particles at age 0. A looping effect spreads the births evenly
// over each lifetime and keeps giving birth until it is stopped; particles born before the stop
// live out their time. Each particle of each life flies its own direction (upwards mostly, as
// dust and sparks do) with a little air drag and the effect's share of gravity, and fades out
// over its lifetime.

#include <vector>

#include "platform/rendering.h"

namespace rf::engine::gl {

struct Billboard {
  Vec3 position;
  float size;  // metres
  Color color;
};

inline constexpr float kSceneGravity = -9.81f;  // m/s^2 along y

// Appends the living particles of `effect`, emitted from `origin` (world). `countScale` (0..1]
// thins the particles out for the lower quality presets (at least one is kept).
void simulateParticles(const ParticleEffect& effect, const Vec3& origin, float countScale,
                       std::vector<Billboard>& out);

}  // namespace rf::engine::gl
