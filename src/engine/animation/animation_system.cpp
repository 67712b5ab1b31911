#include "engine/animation/animation_system.h"

#include "engine/animation/animator_playback.h"

namespace rf::engine {

namespace {
// Visits only the animators that are enabled on active objects (see animator_playback.h), so a
// scene without animators costs one lookup.
class AnimationSystem final : public WorldSystem {
 public:
  void animateFixedStep(WorldImpl& world, float h) override { animateFixedStepOf(world, h); }
  void animate(WorldImpl& world, float dt) override {
    animateWorld(world, dt, world.clock().unscaledDeltaTime());
  }
};
}  // namespace

void registerControllerResolver();

void registerAnimationComponents() {
  registerComponentType<Animator>(ComponentOrigin::Engine);
  registerControllerResolver();
}

std::unique_ptr<WorldSystem> createAnimationSystem() { return std::make_unique<AnimationSystem>(); }

}  // namespace rf::engine
