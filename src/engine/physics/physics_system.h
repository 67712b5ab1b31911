#pragma once
// The physics module's entry points for the app and for tests.
//
//   registerPhysicsComponents();                       // once, before scenes load
//   auto physics = createPhysicsSystem(world);         // one per world
//   world.addSystem(physics.get());
//   ...
//   world.removeSystem(physics.get());                 // before the system goes away
//
// The system steps the rigid bodies of that world once per fixed step and dispatches contact
// callbacks after each step.

#include <memory>

#include "engine/core/world_impl.h"

namespace rf::engine {

void registerPhysicsComponents();

std::unique_ptr<WorldSystem> createPhysicsSystem(WorldImpl& world);

// What a physics system holds, for tests and benchmarks.
struct PhysicsStats {
  size_t bodies = 0;     // simulated rigid bodies
  size_t joints = 0;     // joints in the simulation
  int lastSubSteps = 0;  // sub-steps the last fixed step took
};
PhysicsStats physicsStats(const WorldSystem& physicsSystem);

}  // namespace rf::engine
