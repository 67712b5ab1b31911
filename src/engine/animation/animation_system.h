#pragma once
// The animation module's entry points for the app and for tests.
//
//   registerAnimationComponents();   // once: the Animator type and the controller assets
//   auto animation = createAnimationSystem();
//   world.addSystem(animation.get());
//   ...
//   world.removeSystem(animation.get());
//
// The system holds no state of its own: each animate(world, dt) advances that world's animators
// (see animator_playback.h), which is also how benchmarks step them by hand.

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/world_impl.h"
#include "platform/animation.h"

namespace rf::engine {

void registerAnimationComponents();

std::unique_ptr<WorldSystem> createAnimationSystem();

// Reads a controller from its JSON document (assets/animations/NAME.json); `file` names it in
// errors. Throws ContentError.
std::unique_ptr<AnimatorController> parseAnimatorController(const nlohmann::ordered_json& doc,
                                                            const std::string& file);

}  // namespace rf::engine
