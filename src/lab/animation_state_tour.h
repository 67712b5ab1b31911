#pragma once
// A driver for the lab scene of the hero's controller (assets/scenes/lab_animation.json).

#include <string>
#include <vector>

#include "platform/animation.h"

namespace rf {

// Plays every state of an Animator's controller in turn, `secondsPerState` each, for looking at
// the clips with the runner (--scene lab_animation). Each state starts from the pose the rig had
// when the tour began, so that a state which leaves a part alone shows it at rest rather than
// where the previous state left it; and its parameters are set as the transitions into the state
// ask, so that the state holds instead of moving straight on. `stateName` shows in the dump.
class AnimationStateTour : public Component {
  RF_COMPONENT(AnimationStateTour)
 public:
  void describe(Fields& f) override;
  void update() override;

  Ref<Animator> animator;
  float secondsPerState = 2;
  int stateIndex = -1;
  std::string stateName;

 private:
  struct Rest {
    Ref<Transform> part;
    Vec3 position;
    Quat rotation;
  };
  float elapsed_ = 0;
  std::vector<Rest> rest_;
};

}  // namespace rf
