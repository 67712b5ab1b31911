/*
 * Checks the particle simulation by counting and comparing the billboards it yields at chosen
 * moments. Each test sets up one effect, starts it with play, advances the world clock with frames
 * at 60 a second, and then samples it. Sampling does not advance the clock, so two samples with no
 * frames between them see the same moment.
 */
#include "engine/render/gl/particles.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace rf::engine::gl {
namespace {

// Particles are a function of game time: the fixture's world clock moves them.
class ParticleSimulation : public test::WorldFixture {
 protected:
  ParticleEffect& effect(bool loop) {
    Object* o = world_.createObject("fx");
    auto* e = o->addComponent<ParticleEffect>();
    e->burstCount = 20;
    e->lifetime = 1;
    e->loop = loop;
    return *e;
  }
  // Each call fills a fresh list, so its size is the number of particles alive now.
  std::vector<Billboard> live(const ParticleEffect& e, float scale = 1) {
    std::vector<Billboard> out;
    simulateParticles(e, Vec3(0), scale, out);
    return out;
  }
};

TEST_F(ParticleSimulation, BurstLivesItsLifetimeAndFallsBackUnderGravity) {
  ParticleEffect& e = effect(false);
  EXPECT_TRUE(live(e).empty()) << "nothing before the first play";
  e.play();
  frames(6);  // 0.1 s
  auto early = live(e);
  ASSERT_EQ(early.size(), 20u);
  frames(48);  // 0.9 s
  auto late = live(e);
  ASSERT_EQ(late.size(), 20u);
  float earlyY = 0, lateY = 0;
  // Heights are summed, so only the burst as a whole must sink; fading is checked pair by pair.
  for (size_t i = 0; i < 20; ++i) {
    earlyY += early[i].position.y;
    lateY += late[i].position.y;
    EXPECT_LT(late[i].color.a, early[i].color.a) << "fades over its life";
  }
  EXPECT_LT(lateY, earlyY) << "gravity wins in the end";
  frames(12);  // past 1 s
  EXPECT_TRUE(live(e).empty());
}

TEST_F(ParticleSimulation, LoopKeepsEmittingUntilStoppedThenDrainsAndClearEmptiesAtOnce) {
  ParticleEffect& e = effect(true);
  e.play();
  frames(150);  // 2.5 s: well into the steady state
  EXPECT_EQ(live(e).size(), 20u);
  e.stop();
  frames(30);  // half a lifetime: the younger half is still flying
  const size_t draining = live(e).size();
  EXPECT_GT(draining, 0u);
  EXPECT_LT(draining, 20u);
  // 30 + 40 frames is about 1.17 s after the stop, longer than the one-second lifetime, so even
  // the last particle emitted has expired.
  frames(40);
  EXPECT_TRUE(live(e).empty());

  e.play();
  frames(30);
  EXPECT_FALSE(live(e).empty());
  e.clear();
  EXPECT_TRUE(live(e).empty());
}

TEST_F(ParticleSimulation, LowerQualityThinsTheBurstButKeepsOne) {
  ParticleEffect& e = effect(false);
  e.play();
  frames(1);
  // 20 * 0.4 = 8.
  EXPECT_EQ(live(e, 0.4f).size(), 8u);
  // Changed without a new play: the running burst follows the current count. 1 * 0.4 is below one,
  // yet one particle must remain.
  e.burstCount = 1;
  EXPECT_EQ(live(e, 0.4f).size(), 1u);
}

TEST_F(ParticleSimulation, SameAgeSameParticles) {
  ParticleEffect& e = effect(false);
  e.play();
  frames(10);
  auto a = live(e), b = live(e);
  ASSERT_EQ(a.size(), b.size());
  // Exact equality, with no tolerance.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
}

}  // namespace
}  // namespace rf::engine::gl
