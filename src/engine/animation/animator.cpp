#include <algorithm>
#include <cmath>

#include "engine/animation/animation_system.h"

namespace rf {

// --- controller ----------------------------------------------------------------------------------

int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// --- animator ------------------------------------------------------------------------------------

namespace {

Transform* findPart(Transform& root, std::string_view name) {
  if (root.object().name() == name) return &root;
  for (Transform* c : root.children())
    if (Transform* t = findPart(*c, name)) return t;
  return nullptr;
}

// The value of a track at `t` seconds: the keys either side, interpolated (rotations the short
// way round).
void sample(const AnimationTrack& tr, float t, Quat* rot, Vec3* pos) {
  const auto& ts = tr.times;
  size_t hi = static_cast<size_t>(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());
  size_t i0, i1;
  float w = 0;
  if (hi == 0) {
    i0 = i1 = 0;
  } else if (hi >= ts.size()) {
    i0 = i1 = ts.size() - 1;
  } else {
    i0 = hi - 1;
    i1 = hi;
    float span = ts[i1] - ts[i0];
    w = span > 0 ? (t - ts[i0]) / span : 1;
  }
  if (rot && !tr.rotations.empty()) *rot = nlerp(tr.rotations[i0], tr.rotations[i1], w);
  if (pos && !tr.positions.empty()) *pos = glm::mix(tr.positions[i0], tr.positions[i1], w);
}

}  // namespace

void Animator::describe(Fields& f) {
  const AnimatorController* before = controller_;
  f.field("controller", controller_);
  f.field("speed", speed);
  if (f.loading() && controller_ != before) {
    const AnimatorController* c = controller_;
    controller_ = nullptr;
    setController(c);
  }
}

void Animator::setController(const AnimatorController* c) {
  if (c == controller_ && !values_.empty()) return;
  controller_ = c;
  reset();
}

void Animator::reset() {
  values_.clear();
  bindings_.clear();
  snapshot_.clear();
  bound_ = false;
  blending_ = false;
  time_ = 0;
  state_ = -1;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  if (!controller_->states.empty())
    state_ =
        std::clamp(controller_->defaultState, 0, static_cast<int>(controller_->states.size()) - 1);
}

void Animator::setBool(std::string_view name, bool value) {
  if (!controller_) return;
  int i = controller_->findParameter(name);
  if (i < 0 || controller_->parameters[static_cast<size_t>(i)].type != AnimatorParameterType::Bool)
    return;
  values_[static_cast<size_t>(i)] = value ? 1 : 0;
}

bool Animator::getBool(std::string_view name) const {
  if (!controller_) return false;
  int i = controller_->findParameter(name);
  if (i < 0 || controller_->parameters[static_cast<size_t>(i)].type != AnimatorParameterType::Bool)
    return false;
  return values_[static_cast<size_t>(i)] != 0;
}

void Animator::setInteger(std::string_view name, int value) {
  if (!controller_) return;
  int i = controller_->findParameter(name);
  if (i < 0 || controller_->parameters[static_cast<size_t>(i)].type != AnimatorParameterType::Int)
    return;
  values_[static_cast<size_t>(i)] = value;
}

int Animator::getInteger(std::string_view name) const {
  if (!controller_) return 0;
  int i = controller_->findParameter(name);
  if (i < 0 || controller_->parameters[static_cast<size_t>(i)].type != AnimatorParameterType::Int)
    return 0;
  return values_[static_cast<size_t>(i)];
}

void Animator::play(std::string_view state) {
  if (!controller_) return;
  int s = controller_->findState(state);
  if (s < 0) return;
  state_ = s;
  time_ = 0;
  blending_ = false;
  snapshot_.clear();
}

bool Animator::hasState(std::string_view state) const {
  return controller_ && controller_->findState(state) >= 0;
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  if (!controller_ || state_ < 0) return none;
  return controller_->states[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() const {
  if (!controller_ || state_ < 0) return 0;
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  float len = controller_->clips[static_cast<size_t>(s.clip)].length;
  return len > 0 ? time_ / len : 0;
}

void Animator::bind() {
  bindings_.assign(controller_->clips.size(), {});
  for (size_t c = 0; c < controller_->clips.size(); ++c) {
    for (const AnimationTrack& tr : controller_->clips[c].tracks)
      bindings_[c].push_back({Ref<Transform>(findPart(transform(), tr.part))});
  }
  bound_ = true;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  if (t.hasExitTime && normalizedTime() + 1e-6f < t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    int v = values_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::IsTrue:
        ok = v != 0;
        break;
      case ConditionMode::IsFalse:
        ok = v == 0;
        break;
      case ConditionMode::Equals:
        ok = v == c.value;
        break;
      case ConditionMode::NotEquals:
        ok = v != c.value;
        break;
      case ConditionMode::Greater:
        ok = v > c.value;
        break;
      case ConditionMode::Less:
        ok = v < c.value;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::startTransition(const AnimatorTransition& t) {
  // Blend from the pose as it stands, so that an interrupted blend or a pose the game moved
  // carries on smoothly.
  const AnimatorState& to = controller_->states[static_cast<size_t>(t.to)];
  const auto& binds = bindings_[static_cast<size_t>(to.clip)];
  // One entry per track of the new state's clip.
  snapshot_.assign(binds.size(), {});
  for (size_t i = 0; i < binds.size(); ++i)
    if (Transform* tr = binds[i].target.get())
      snapshot_[i] = {binds[i].target, tr->localPosition(), tr->localRotation()};
  state_ = t.to;
  time_ = 0;
  blending_ = t.duration > 0;
  blendElapsed_ = 0;
  blendDuration_ = t.duration;
}

void Animator::advance(float dt) {
  if (!controller_ || state_ < 0) return;
  if (!bound_) bind();
  const float step = std::max(dt * speed, 0.0f);
  time_ += step * controller_->states[static_cast<size_t>(state_)].speed;
  if (blending_) {
    blendElapsed_ += step;
    if (blendElapsed_ >= blendDuration_) blending_ = false;
  }
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    if (t.from < 0 && t.to == state_) continue;
    if (!conditionsHold(t)) continue;
    startTransition(t);
    break;
  }
  writePose();
}

void Animator::writePose() {
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  const AnimationClip& clip = controller_->clips[static_cast<size_t>(s.clip)];
  float t = time_;
  if (clip.length <= 0)
    t = 0;
  else if (s.loop)
    t = std::fmod(t, clip.length);
  else
    t = std::min(t, clip.length);
  const float w = blending_ && blendDuration_ > 0 ? blendElapsed_ / blendDuration_ : 1;
  const auto& binds = bindings_[static_cast<size_t>(s.clip)];
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    Transform* target = binds[i].target.get();
    if (!target) continue;
    const AnimationTrack& tr = clip.tracks[i];
    Quat rot = target->localRotation();
    Vec3 pos = target->localPosition();
    sample(tr, t, &rot, &pos);
    if (w < 1 && i < snapshot_.size() && snapshot_[i].target.get() == target) {
      rot = nlerp(snapshot_[i].rotation, rot, w);
      pos = glm::mix(snapshot_[i].position, pos, w);
    }
    if (!tr.rotations.empty()) target->setLocalRotation(rot);
    if (!tr.positions.empty()) target->setLocalPosition(pos);
  }
  if (!blending_) snapshot_.clear();
}

// --- system ------------------------------------------------------------------------------------

namespace engine {

namespace {
class AnimationSystem final : public WorldSystem {
 public:
  void animate(WorldImpl& world, float dt) override {
    world.forEach<Animator>([dt](Animator& a) {
      if (a.isActiveAndEnabled()) a.advance(dt);
    });
  }
};
}  // namespace

void registerControllerResolver();

void registerAnimationComponents() {
  registerComponentType<Animator>();
  registerControllerResolver();
}

std::unique_ptr<WorldSystem> createAnimationSystem() { return std::make_unique<AnimationSystem>(); }

}  // namespace engine
}  // namespace rf
