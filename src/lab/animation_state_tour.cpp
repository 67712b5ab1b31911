/*
 * Steps an Animator through its controller's states on a timer. The first update with a usable
 * controller records the local pose of the whole transform tree. Each change of state restores
 * that pose, returns the parameters to their defaults, applies the incoming transitions'
 * conditions and then plays the state by name.
 */
#include "lab/animation_state_tour.h"

#include "platform/time.h"

namespace rf {

void AnimationStateTour::describe(Fields& f) {
  RF_FIELDS(f, animator, secondsPerState, stateIndex, stateName);
}

void AnimationStateTour::update() {
  Animator* a = animator.get();
  if (!a || !a->controller() || a->controller()->states.empty()) return;
  elapsed_ += time().deltaTime();
  // An index of -1 skips the wait, so the first state plays at once.
  if (stateIndex >= 0 && elapsed_ < secondsPerState) return;
  elapsed_ = 0;
  if (stateIndex < 0) {
    std::vector<Transform*> stack{&a->transform()};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      rest_.push_back({Ref<Transform>(t), t->localPosition(), t->localRotation()});
      for (Transform* c : t->children()) stack.push_back(c);
    }
  }
  for (const Rest& r : rest_) {
    if (!r.part) continue;
    r.part->setLocalPosition(r.position);
    r.part->setLocalRotation(r.rotation);
  }
  const auto& states = a->controller()->states;
  stateIndex = (stateIndex + 1) % static_cast<int>(states.size());
  stateName = states[static_cast<size_t>(stateIndex)].name;
  const AnimatorController& c = *a->controller();
  for (const AnimatorParameter& p : c.parameters) {
    if (p.type == AnimatorParameterType::Bool)
      a->setBool(p.name, p.defaultValue != 0);
    else
      a->setInteger(p.name, p.defaultValue);
  }
  // When two transitions into this state set the same parameter, the later one in the list wins.
  for (const AnimatorTransition& t : c.transitions) {
    if (t.to != stateIndex) continue;
    for (const AnimatorCondition& cond : t.conditions) {
      const std::string& name = c.parameters[static_cast<size_t>(cond.parameter)].name;
      switch (cond.mode) {
        case ConditionMode::IsTrue:
          a->setBool(name, true);
          break;
        case ConditionMode::IsFalse:
          a->setBool(name, false);
          break;
        case ConditionMode::Equals:
          a->setInteger(name, cond.value);
          break;
        case ConditionMode::NotEquals:
        // One above the value meets both modes: for 2 it sets 3, greater than 2 and unequal to it.
        case ConditionMode::Greater:
          a->setInteger(name, cond.value + 1);
          break;
        case ConditionMode::Less:
          a->setInteger(name, cond.value - 1);
          break;
      }
    }
  }
  a->play(stateName);
}

}  // namespace rf
