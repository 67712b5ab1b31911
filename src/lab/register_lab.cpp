/*
 * Registers the animation tour and the ragdoll drop as scene component types.
 */
#include "lab/register_lab.h"

#include "lab/animation_state_tour.h"
#include "lab/ragdoll_drop_lab.h"

namespace rf {

void registerLabComponents() {
  registerComponentType<AnimationStateTour>();
  registerComponentType<RagdollDropLab>();
}

}  // namespace rf
