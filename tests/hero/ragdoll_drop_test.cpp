#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hero/hero_fixture.h"
#include "lab/ragdoll_drop_lab.h"

namespace rf::test {
namespace {

class RagdollDrop : public HeroFixture {};

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The lab: a standing pose 12 m up, 15 m/s down, onto a 0.3 m platform whose top is y = 0; and
// the same fall faster and with some sideways speed, since a fall in play is never quite the
// lab's. RAGDOLL_TRACE=1 prints the bodies as they fall.
TEST_F(RagdollDrop, ComesToRestOnThePlatformWithin4Seconds) {
  const Vec3 drops[] = {{0, -15, 0}, {0, -20, 0}, {1, -15, 0.5f}};
  const bool trace = std::getenv("RAGDOLL_TRACE") != nullptr;
  for (const Vec3& drop : drops) {
    loadAssetScene("lab_ragdoll_drop");
    auto& lab = component<RagdollDropLab>("hero");
    ASSERT_EQ(lab.rigidbodyPartRagdoll.size(), 11u);
    lab.dropVelocity = drop;
    float spread = 0, lowest = 100;
    for (int f = 0; f < 240; ++f) {  // 4 s at 60 frames a second
      frames(1);
      Vec3 pelvis = lab.rigidbodyPartRagdoll[0]->worldCenterOfMass();
      for (auto& b : lab.rigidbodyPartRagdoll) {
        Vec3 p = b->worldCenterOfMass();
        ASSERT_TRUE(finite(p) && finite(b->velocity())) << b->object().name() << " frame " << f;
        spread = std::max(spread, glm::distance(p, pelvis));
        lowest = std::min(lowest, p.y);
      }
      if (trace && f % 10 == 0) {
        std::printf("t=%.2f", f / 60.0);
        for (auto& b : lab.rigidbodyPartRagdoll)
          std::printf(" %s y=%.2f v=%.2f", b->object().name().c_str(), b->worldCenterOfMass().y,
                      glm::length(b->velocity()));
        std::printf("\n");
      }
    }
    const std::string what = "drop " + std::to_string(drop.y);
    EXPECT_TRUE(lab.dropped);
    EXPECT_LT(spread, 3.0f) << what;   // the joints held
    EXPECT_GT(lowest, -0.1f) << what;  // nothing went into the 0.3 m platform, let alone through
    for (auto& b : lab.rigidbodyPartRagdoll) {
      Vec3 p = b->worldCenterOfMass();
      EXPECT_LT(glm::length(b->velocity()), 0.05f) << b->object().name() << " " << what;
      EXPECT_GT(p.y, 0.0f) << b->object().name() << " " << what;
      EXPECT_LT(p.y, 0.6f) << b->object().name() << " " << what;  // lying, not propped up
      EXPECT_LT(std::fabs(p.x), 3.0f) << b->object().name() << " " << what;  // on the platform
    }
  }
}

}  // namespace
}  // namespace rf::test
