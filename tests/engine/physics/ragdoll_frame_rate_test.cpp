// The physics is as fair as the frame: the ragdoll lab (assets/scenes/lab_ragdoll_drop.json),
// played for the same game time at 30, 60 and 144 frames a second, leaves every body of the
// ragdoll in the same place to the last bit.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/physics/physics_fixture.h"
#include "engine/render/render_module.h"

namespace rf::test {
namespace {

class RagdollAtFrameRates : public PhysicsFixture {
 protected:
  RagdollAtFrameRates() {
    engine::registerRenderComponents();
    engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
    engine::clearAssets();
  }
  ~RagdollAtFrameRates() override { engine::clearAssets(); }

  // Every body of the ragdoll by name, with its position and velocity.
  struct Body {
    std::string name;
    Vec3 position, velocity;
    bool operator==(const Body&) const = default;
  };
  std::vector<Body> bodies() {
    std::vector<Body> out;
    for (Object* o : world_.allObjects())
      if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && o->path().starts_with("ragdoll"))
        out.push_back({o->path(), o->transform().position(), rb->velocity()});
    return out;
  }
};

TEST_F(RagdollAtFrameRates, TheSameGameTimeLeavesTheSameFallAtEveryRate) {
  // Half a second (still falling), a second (the impact) and two (at rest).
  const int sixths[] = {3, 6, 12};
  std::vector<std::vector<std::vector<Body>>> byRate;
  for (int rate : {30, 60, 144}) {
    world_.loadSceneFile("lab_ragdoll_drop", "scenes/lab_ragdoll_drop.json");
    byRate.emplace_back();
    int done = 0;
    for (int s : sixths) {
      frames((s - done) * rate / 6, 1.0 / rate);
      done = s;
      byRate.back().push_back(bodies());
      ASSERT_EQ(byRate.back().back().size(), 11u) << rate;
    }
  }
  for (size_t r = 1; r < byRate.size(); ++r)
    for (size_t t = 0; t < std::size(sixths); ++t)
      for (size_t b = 0; b < byRate[0][t].size(); ++b)
        EXPECT_EQ(byRate[r][t][b], byRate[0][t][b])
            << byRate[0][t][b].name << " at " << sixths[t] << "/6 s, rate " << r;
}

}  // namespace
}  // namespace rf::test
