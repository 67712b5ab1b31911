/*
 * Rebuilds a particle effect's billboards from its age at every call, storing nothing between
 * frames. For each particle index it finds the current life, seeds a random sequence from index,
 * life and play count, then solves the motion in closed form. The same inputs therefore give the
 * same picture.
 */
#include "engine/render/gl/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rf::engine::gl {

namespace {

constexpr float kDrag = 1.5f;  // 1/s

uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
float unit(uint64_t& state) {
  state = mix(state);
  return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace

void simulateParticles(const ParticleEffect& e, const Vec3& origin, float countScale,
                       std::vector<Billboard>& out) {
  if (!e.hasParticles() || e.burstCount <= 0 || !(e.lifetime > 0)) return;
  const float scale = std::clamp(countScale, 0.0f, 1.0f);
  const int n =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(e.burstCount) * scale)));
  const float age = e.age();
  const float life = e.lifetime;
  const float stoppedAt = e.stoppedAt();
  for (int i = 0; i < n; ++i) {
    float born = 0;
    int64_t generation = 0;
    if (e.loop) {
      const float offset = life * static_cast<float>(i) / static_cast<float>(n);
      if (age < offset) continue;
      // With n = 4, life = 2 and age = 3.2, particle 1 has offset 0.5 and generation floor(2.7 /
      // 2) = 1, so it was born at 2.5 and is 0.7 old.
      generation = static_cast<int64_t>(std::floor((age - offset) / life));
      born = offset + static_cast<float>(generation) * life;
      if (stoppedAt >= 0 && born >= stoppedAt) continue;
    }
    const float t = age - born;
    if (t < 0 || t >= life) continue;

    uint64_t rng = mix((static_cast<uint64_t>(i) * 0x100000001b3ull) ^
                       (static_cast<uint64_t>(generation) << 20) ^
                       (static_cast<uint64_t>(e.playCount()) << 44));
    // The order of the unit() calls is part of the look: an extra draw in between changes every
    // value after it.
    const float z = unit(rng) * 2.0f - 1.0f;
    const float a = unit(rng) * 2.0f * kPi;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Vec3 dir = glm::normalize(Vec3(r * std::cos(a), z, r * std::sin(a)) + Vec3(0, 0.7f, 0));
    const float speed = e.speed * (0.45f + 0.55f * unit(rng));
    // Drag integrated over time: the distance levels off at speed / kDrag. The gravity term below
    // is undragged.
    const float travelled = speed * (1.0f - std::exp(-kDrag * t)) / kDrag;
    const Vec3 p = origin + dir * travelled + Vec3(0, 0.5f * kSceneGravity * e.gravity * t * t, 0);

    const float u = t / life;
    Color c = e.color;
    c.a *= 1.0f - u * u;
    out.push_back({p, e.size * (0.7f + 0.6f * u) * (0.8f + 0.4f * unit(rng)), c});
  }
}

}  // namespace rf::engine::gl
