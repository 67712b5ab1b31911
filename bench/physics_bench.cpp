// The hero's body in the physics step and in the animation pass.
//
//   PhysicsStep/flying   the animated hero in flight (one dynamic body whose 15 colliders follow
//                        a trick pose as it blends) and his ragdoll live beside him, falling
//                        onto a platform again and again: one fixed step of 0.02 s, which is
//                        every component's fixedUpdate, the step and the contact callbacks;
//                        allocs_per_step counts the heap allocations of the timed steps
//   PhysicsStep/resting  the same with the ragdoll lying on the platform, kept awake
//   PhysicsStep/alone    the flying hero without the ragdoll, as in play before a fall
//   RagdollFall          the ragdoll alone dropped from 12 m at 15 m/s onto the platform, two
//                        seconds of fixed steps a drop: the steps' p50, p99 and worst in
//                        microseconds, the median free-fall step, and the median and p90
//                        of the twelve steps of the impact
//   AnimatorAdvance      one animation pass (the hero's animator) through blends between trick
//                        poses, and the heap allocations it makes

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "alloc_counter.h"
#include "engine/animation/animation_system.h"
#include "engine/core/assets.h"
#include "engine/core/content_files.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_module.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace {

using namespace rf;

class HeroStage {
 public:
  HeroStage() {
    engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    engine::registerAnimationComponents();
    engine::setActiveWorld(&world_);
    physics_ = engine::createPhysicsSystem(world_);
    animation_ = engine::createAnimationSystem();
    world_.addSystem(physics_.get());
    world_.addSystem(animation_.get());

    Object* platform = world_.createObject("platform");
    platform->setTag("plt0");
    platform->transform().setPosition({0, -0.15f, 0});
    platform->addComponent<BoxCollider>()->setSize({8, 0.3f, 8});

    Object* templ = world_.prefab("hero");
    if (!templ) throw std::runtime_error("no hero prefab in " RAGFLIP_ASSETS_DIR);
    hero_ = world_.instantiate(*templ);
    hero_->transform().setPosition({3, 6, 0});
    hero_->transform().setLocalEulerAngles({0, 270, 0});
    Object* model = hero_->findChild("heroModel");
    animator_ = model->getComponent<Animator>();
    pelvis_ = model->findChild("pelvis")->getComponent<Rigidbody>();
    ragdoll_ = hero_->findChild("ragdoll");
    ragdoll_->transform().setParent(nullptr, true);
    ragdoll_->setActive(true);
    ragdollBodies_ = ragdoll_->getComponentsInChildren<Rigidbody>();

    world_.runFrame(1.0f / 60);  // the first pose
    pelvis_->setKinematic(false);
    pelvis_->setUseGravity(false);
    pelvis_->setMaxAngularVelocity(10);
    pelvis_->setAngularVelocity({0, 0, -8});
    animator_->setBool("flip", true);
    animator_->setInteger("flipNumber", 0);
    for (Rigidbody* b : ragdollBodies_) b->setKinematic(false);
    dropRagdoll();
  }
  ~HeroStage() {
    world_.clearScene();
    world_.removeSystem(animation_.get());
    world_.removeSystem(physics_.get());
    engine::setActiveWorld(nullptr);
  }

  void dropRagdoll() {
    ragdoll_->transform().setPosition({0, 3, 0});
    for (Rigidbody* b : ragdollBodies_) b->setVelocity({0, -4, 0});
  }
  void nudgeRagdoll() {
    for (Rigidbody* b : ragdollBodies_) b->setVelocity(b->velocity() + Vec3(0, 0.001f, 0));
  }
  // Switches between two trick poses now and then, so that the colliders keep moving.
  void animate(int step) {
    if (step % 30 == 0) animator_->setInteger("flipNumber", (step / 30) % 2);
    animation_->animate(world_, 0.02f);
  }

  engine::RuntimeScope runtime_;  // a fresh one, outliving the world
  engine::WorldImpl world_;
  std::unique_ptr<engine::WorldSystem> physics_, animation_;
  Object* hero_ = nullptr;
  Object* ragdoll_ = nullptr;
  Animator* animator_ = nullptr;
  Rigidbody* pelvis_ = nullptr;
  std::vector<Ref<Rigidbody>> ragdollBodies_;
};

void PhysicsStep(benchmark::State& state) {
  const bool resting = state.range(0) == 1;
  const bool alone = state.range(0) == 2;
  HeroStage stage;
  if (alone) stage.ragdoll_->setActive(false);
  if (resting)
    for (int i = 0; i < 250; ++i) stage.world_.runFixedStep();
  int step = 0;
  long subSteps = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    stage.animate(step);
    if (!resting && !alone && step % 45 == 0) stage.dropRagdoll();
    if (resting) stage.nudgeRagdoll();
    const uint64_t before = bench::allocations();
    state.ResumeTiming();
    stage.world_.runFixedStep();
    state.PauseTiming();
    allocs += bench::allocations() - before;
    state.ResumeTiming();
    subSteps += engine::physicsStats(*stage.physics_).lastSubSteps;
    ++step;
  }
  state.counters["bodies"] = static_cast<double>(engine::physicsStats(*stage.physics_).bodies);
  state.counters["subSteps"] = static_cast<double>(subSteps) / static_cast<double>(step);
  state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(step);
  state.SetLabel(alone ? "hero alone" : resting ? "ragdoll resting, awake" : "ragdoll falling");
}
BENCHMARK(PhysicsStep)->ArgName("scene")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The impact: the steps from the one after which the lowest part is within 1.5 m of the
// platform's top (its approach at 21 m/s included).
constexpr float kImpactHeight = 1.5f;
constexpr int kImpactSteps = 12;

void RagdollFall(benchmark::State& state) {
  HeroStage stage;
  stage.hero_->setActive(false);
  std::vector<double> us, fall, impact;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    stage.ragdoll_->transform().setPosition({0, 12, 0});
    for (Rigidbody* b : stage.ragdollBodies_) {
      b->setVelocity({0, -15, 0});
      b->setAngularVelocity(Vec3(0));
    }
    int landedAt = -1;
    for (int i = 0; i < 100; ++i) {
      const uint64_t a = bench::allocations();
      const auto t0 = std::chrono::steady_clock::now();
      stage.world_.runFixedStep();
      const auto t1 = std::chrono::steady_clock::now();
      allocs += bench::allocations() - a;
      const double d = std::chrono::duration<double, std::micro>(t1 - t0).count();
      us.push_back(d);
      float lowest = 100;
      for (Rigidbody* b : stage.ragdollBodies_) lowest = std::min(lowest, b->worldCenterOfMass().y);
      if (landedAt < 0 && lowest < kImpactHeight) landedAt = i;
      if (landedAt < 0)
        fall.push_back(d);
      else if (i < landedAt + kImpactSteps)
        impact.push_back(d);
    }
    state.ResumeTiming();
  }
  auto at = [](std::vector<double>& v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
  };
  state.counters["p50_us"] = at(us, 0.50);
  state.counters["p99_us"] = at(us, 0.99);
  state.counters["max_us"] = us.back();
  state.counters["fall_p50_us"] = at(fall, 0.50);
  state.counters["impact_p50_us"] = at(impact, 0.50);
  state.counters["impact_p90_us"] = at(impact, 0.90);
  state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(us.size());
}
BENCHMARK(RagdollFall)->Iterations(20)->Unit(benchmark::kMillisecond);

void AnimatorAdvance(benchmark::State& state) {
  HeroStage stage;
  stage.animation_->animate(stage.world_, 1.0f / 60);  // the first pass binds the tracks
  const uint64_t before = rf::bench::allocations();
  int step = 0;
  for (auto _ : state) {
    if (step % 30 == 0) stage.animator_->setInteger("flipNumber", (step / 30) % 6);
    stage.animation_->animate(stage.world_, 1.0f / 60);
    ++step;
  }
  state.counters["allocs_per_pass"] =
      static_cast<double>(rf::bench::allocations() - before) / static_cast<double>(step);
  const AnimatorController& c = *stage.animator_->controller();
  const AnimatorState& now =
      c.states[static_cast<size_t>(c.findState(stage.animator_->currentStateName()))];
  state.counters["tracks"] =
      static_cast<double>(c.clips[static_cast<size_t>(now.clip)].tracks.size());
}
BENCHMARK(AnimatorAdvance)->Unit(benchmark::kMicrosecond);

}  // namespace
