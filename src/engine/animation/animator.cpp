/*
 * Plays animator controllers: each enabled Animator steps through its controller's states and
 * writes sampled clip values onto transforms, rects and images. onEnable() and onDisable() put its
 * AnimatorPlayback in and out of a per-world list held by the runtime, and the two pass functions
 * walk that list and call advance(). An advance moves the clock, takes at most one transition,
 * then samples the clip and writes the pose, blending from a snapshot while a transition runs. The
 * Animator's setters change playback data only, so their effect on the parts shows at the next
 * advance.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/animation/animator_playback.h"
#include "engine/core/runtime.h"

namespace rf {

// --- controller ----------------------------------------------------------------------------------

int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The index found also serves as the slot in a playback's values_, which reset() fills in the same
// order.
int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// --- the pass
// --------------------------------------------------------------------------------------

namespace engine {

namespace {

using Pass = std::vector<AnimatorPlayback*>;
// The passes live in the runtime; an animator freed after its runtime has gone (never in a
// well-ordered run) has no pass left to leave.
std::unordered_map<const World*, Pass>* passes() {
  Runtime* r = installedRuntime();
  return r ? &r->animationPasses : nullptr;
}

uint64_t gNextSerial = 0;

// Searches depth first, the root included, and the first match wins: of two parts with the same
// name, only the one met first is ever driven.
Transform* findPart(Transform& root, std::string_view name) {
  if (root.object().name() == name) return &root;
  for (Transform* c : root.children())
    if (Transform* t = findPart(*c, name)) return t;
  return nullptr;
}

Color mix(const Color& a, const Color& b, float w) {
  return {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w,
          a.a + (b.a - a.a) * w};
}

}  // namespace

AnimatorPlayback::AnimatorPlayback(Animator& owner) : owner_(owner), serial_(gNextSerial++) {}

// Covers an animator freed while still in a pass; after onDisable() there is nothing left to do
// here.
AnimatorPlayback::~AnimatorPlayback() { leave(); }

void AnimatorPlayback::join() {
  if (pass_) return;
  // Remembered so that leave() finds the same list without asking the owner, which may be in the
  // middle of its own destruction by then.
  pass_ = &owner_.object().world();
  Pass& list = runtime().animationPasses[pass_];
  // Keeps the list sorted by serial: with 0 and 2 in it, 1 goes between them, however late it
  // joins.
  auto at = std::lower_bound(list.begin(), list.end(), serial_,
                             [](const AnimatorPlayback* p, uint64_t s) { return p->serial_ < s; });
  list.insert(at, this);
}

void AnimatorPlayback::leave() {
  if (!pass_) return;
  auto* all = passes();
  // Serves only as a map key and is never dereferenced, so the world itself need not exist any
  // more.
  const World* w = pass_;
  // Cleared ahead of the early returns, so a second call stops at the first test even when the
  // runtime has gone.
  pass_ = nullptr;
  if (!all) return;
  auto it = all->find(w);
  if (it == all->end()) return;
  std::erase(it->second, this);
  if (it->second.empty()) all->erase(it);
}

void animateWorld(const World& world, float dt, float unscaledDt) {
  auto& all = runtime().animationPasses;
  auto it = all.find(&world);
  if (it == all.end()) return;
  // Advancing writes poses only; no callback runs that could change the list meanwhile.
  const Pass& list = it->second;
  for (AnimatorPlayback* p : list) {
    const Animator& a = p->owner();
    if (!a.fixedStep) p->advance(a.unscaledTime ? unscaledDt : dt);
  }
}

void animateFixedStepOf(const World& world, float h) {
  auto& all = runtime().animationPasses;
  auto it = all.find(&world);
  if (it == all.end()) return;
  for (AnimatorPlayback* p : it->second)
    if (p->owner().fixedStep) p->advance(h);
}

size_t animatorsInPass(const World* world) {
  auto& all = runtime().animationPasses;
  auto it = all.find(world);
  return it == all.end() ? 0 : it->second.size();
}

// --- playback
// --------------------------------------------------------------------------------------

void AnimatorPlayback::setController(const AnimatorController* c, bool restart) {
  if (c == controller_ && !values_.empty() && !restart) return;
  controller_ = c;
  reset();
}

// Leaves the playback unbound, so the next advance() looks the parts up again. Without a
// controller or without states state_ stays -1, which advance() and normalizedTime() test before
// they index anything.
void AnimatorPlayback::reset() {
  values_.clear();
  bindings_.clear();
  snapshot_.clear();
  bound_ = false;
  blending_ = false;
  time_ = 0;
  state_ = -1;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  // The clamp keeps the index usable: a default of 5 in a controller with three states starts in
  // state 2.
  if (!controller_->states.empty())
    state_ =
        std::clamp(controller_->defaultState, 0, static_cast<int>(controller_->states.size()) - 1);
}

// The type check makes setBool() on an int parameter do nothing instead of overwriting its number
// with 0 or 1.
int AnimatorPlayback::parameter(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) return -1;
  int i = controller_->findParameter(name);
  if (i < 0 || controller_->parameters[static_cast<size_t>(i)].type != type) return -1;
  return i;
}

// Cuts to the state without a blend, and parameters keep their values. The index is not checked
// here or later, so callers must pass one that findState() returned and that is not negative.
void AnimatorPlayback::play(int state) {
  state_ = state;
  time_ = 0;
  blending_ = false;
  snapshot_.clear();
}

// Not wrapped for a looping clip: 5 seconds into a clip of 2 seconds gives 2.5, so an exit time of
// 0.9 stays met on later rounds. A clip of zero length reads 0.
float AnimatorPlayback::normalizedTime() const {
  if (!controller_ || state_ < 0) return 0;
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  float len = controller_->clips[static_cast<size_t>(s.clip)].length;
  return len > 0 ? time_ / len : 0;
}

// Looks up the parts of all clips at once, so that later passes and state changes search no names.
// A part added or renamed afterwards goes unnoticed until reset() clears bound_.
void AnimatorPlayback::bind() {
  bindings_.assign(controller_->clips.size(), {});
  size_t mostTracks = 0;
  for (size_t c = 0; c < controller_->clips.size(); ++c) {
    const auto& tracks = controller_->clips[c].tracks;
    mostTracks = std::max(mostTracks, tracks.size());
    bindings_[c].reserve(tracks.size());
    for (const AnimationTrack& tr : tracks) {
      Binding b;
      if (Transform* t = findPart(owner_.transform(), tr.part)) {
        b.transform = t;
        b.rect = t->object().getComponent<RectTransform>();
        b.image = t->object().getComponent<Image>();
      }
      // Pushed even when the part is missing, because writePose() and startTransition() pair
      // binding i with track i.
      bindings_[c].push_back(std::move(b));
    }
  }
  // Every later blend fits in this.
  snapshot_.reserve(mostTracks);
  bound_ = true;
}

bool AnimatorPlayback::conditionsHold(const AnimatorTransition& t) const {
  // The small allowance accepts a time that rounding left a hair short: 0.8999995 passes an exit
  // time of 0.9.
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
    // The conditions are joined by "and", so the first that fails decides; an empty list holds.
    if (!ok) return false;
  }
  return true;
}

// The values of the parts as they stand, for the channels the track drives.
AnimatorPlayback::Pose AnimatorPlayback::current(const AnimationTrack& tr, const Binding& b) {
  Pose p;
  Transform* t = b.transform.get();
  // The default Pose has `taken` false, which makes writePose() use the clip's value unblended for
  // this track.
  if (!t) return p;
  p.taken = true;
  p.rotation = t->localRotation();
  p.position = t->localPosition();
  p.scale = t->localScale();
  if (const RectTransform* r = b.rect.get()) {
    p.anchoredPosition = r->anchoredPosition;
    p.zRotation = r->zRotation;
  }
  if (const Image* i = b.image.get(); i && !tr.colors.empty()) p.color = i->color;
  return p;
}

void AnimatorPlayback::startTransition(const AnimatorTransition& t) {
  // Blend from the pose as it stands, so that an interrupted blend or a pose the game moved
  // carries on smoothly.
  const AnimatorState& to = controller_->states[static_cast<size_t>(t.to)];
  const AnimationClip& clip = controller_->clips[static_cast<size_t>(to.clip)];
  const auto& binds = bindings_[static_cast<size_t>(to.clip)];
  // One entry per track of the new state's clip; bind() reserved room for the largest clip.
  snapshot_.clear();
  for (size_t i = 0; i < binds.size(); ++i) snapshot_.push_back(current(clip.tracks[i], binds[i]));
  state_ = t.to;
  time_ = 0;
  // A duration of 0 switches at once: writePose() then takes a weight of 1 and drops the snapshot
  // in the same pass.
  blending_ = t.duration > 0;
  blendElapsed_ = 0;
  blendDuration_ = t.duration;
}

void AnimatorPlayback::advance(float dt) {
  if (!controller_ || state_ < 0) return;
  if (!bound_) bind();
  // A negative animator speed halts playback instead of reversing it. The state's speed scales the
  // clip's clock but not the blend: with dt 0.1, animator speed 2 and state speed 0.5, the clip
  // moves 0.1 s and a blend 0.2 s.
  const float step = std::max(dt * owner_.speed, 0.0f);
  time_ += step * controller_->states[static_cast<size_t>(state_)].speed;
  // Runs ahead of the transitions, so a blend started in this pass begins at 0 elapsed and its
  // first pose equals the snapshot.
  if (blending_) {
    blendElapsed_ += step;
    if (blendElapsed_ >= blendDuration_) blending_ = false;
  }
  for (const AnimatorTransition& t : controller_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    // Without this, a transition from any state would restart its own target on every pass for as
    // long as its conditions hold.
    if (t.from < 0 && t.to == state_) continue;
    if (!conditionsHold(t)) continue;
    startTransition(t);
    // The first transition that holds wins, so the list's order is its priority. Going on would
    // test the rest against the state just entered.
    break;
  }
  writePose();
}

// The value of a track at `t` seconds: the keys either side, interpolated.
void AnimatorPlayback::sample(const AnimationTrack& tr, float t, Pose& out) {
  const auto& ts = tr.times;
  // Finds the first key later than t. With keys at 0, 0.5 and 1, t = 0.75 gives hi = 2, so keys 1
  // and 2 are mixed with w = 0.5; at exactly 0.5 the weight is 0.
  size_t hi = static_cast<size_t>(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());
  size_t i0, i1;
  float w = 0;
  if (hi == 0) {
    // Ahead of the first key its value is held, and past the last key the last value is.
    i0 = i1 = 0;
  } else if (hi >= ts.size()) {
    i0 = i1 = ts.size() - 1;
  } else {
    i0 = hi - 1;
    i1 = hi;
    float span = ts[i1] - ts[i0];
    w = span > 0 ? (t - ts[i0]) / span : 1;
  }
  if (!tr.rotations.empty()) out.rotation = nlerp(tr.rotations[i0], tr.rotations[i1], w);
  if (!tr.positions.empty()) out.position = glm::mix(tr.positions[i0], tr.positions[i1], w);
  if (!tr.scales.empty()) out.scale = glm::mix(tr.scales[i0], tr.scales[i1], w);
  if (!tr.anchoredPositions.empty())
    out.anchoredPosition = glm::mix(tr.anchoredPositions[i0], tr.anchoredPositions[i1], w);
  if (!tr.zRotations.empty())
    out.zRotation = tr.zRotations[i0] + (tr.zRotations[i1] - tr.zRotations[i0]) * w;
  if (!tr.colors.empty()) out.color = mix(tr.colors[i0], tr.colors[i1], w);
}

// The caller has checked that the transform exists; rect and image may be missing. Channels the
// track lacks are not written, so the game can drive those itself.
void AnimatorPlayback::apply(const AnimationTrack& tr, const Binding& b, const Pose& p) {
  Transform* t = b.transform.get();
  if (!tr.rotations.empty()) t->setLocalRotation(p.rotation);
  if (!tr.positions.empty()) t->setLocalPosition(p.position);
  if (!tr.scales.empty()) t->setLocalScale(p.scale);
  if (RectTransform* r = b.rect.get()) {
    if (!tr.anchoredPositions.empty()) r->anchoredPosition = p.anchoredPosition;
    if (!tr.zRotations.empty()) r->zRotation = p.zRotation;
  }
  if (Image* i = b.image.get(); i && !tr.colors.empty()) i->color = p.color;
}

void AnimatorPlayback::writePose() {
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  const AnimationClip& clip = controller_->clips[static_cast<size_t>(s.clip)];
  float t = time_;
  // At 5 seconds a looping clip of 2 seconds is sampled at 1, while one that does not loop holds
  // its end. time_ itself stays unwrapped for normalizedTime().
  if (clip.length <= 0)
    t = 0;
  else if (s.loop)
    t = std::fmod(t, clip.length);
  else
    t = std::min(t, clip.length);
  // The share of the new clip in the result: 0.05 s into a blend of 0.2 s gives 0.25, so three
  // quarters still come from the snapshot.
  const float w = blending_ && blendDuration_ > 0 ? blendElapsed_ / blendDuration_ : 1;
  const auto& binds = bindings_[static_cast<size_t>(s.clip)];
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const Binding& b = binds[i];
    if (!b.transform) continue;
    const AnimationTrack& tr = clip.tracks[i];
    Pose p;
    sample(tr, t, p);
    if (w < 1 && i < snapshot_.size() && snapshot_[i].taken) {
      const Pose& from = snapshot_[i];
      if (!tr.rotations.empty()) p.rotation = nlerp(from.rotation, p.rotation, w);
      if (!tr.positions.empty()) p.position = glm::mix(from.position, p.position, w);
      if (!tr.scales.empty()) p.scale = glm::mix(from.scale, p.scale, w);
      if (!tr.anchoredPositions.empty())
        p.anchoredPosition = glm::mix(from.anchoredPosition, p.anchoredPosition, w);
      if (!tr.zRotations.empty()) p.zRotation = from.zRotation + (p.zRotation - from.zRotation) * w;
      if (!tr.colors.empty()) p.color = mix(from.color, p.color, w);
    }
    apply(tr, b, p);
  }
  // clear() keeps the capacity bind() reserved, so the next blend does not allocate.
  if (!blending_) snapshot_.clear();
}

}  // namespace engine

// --- animator ------------------------------------------------------------------------------------

Animator::Animator() : playback_(std::make_unique<engine::AnimatorPlayback>(*this)) {}

// Defined here because the unique_ptr needs AnimatorPlayback as a complete type to delete it.
Animator::~Animator() = default;

void Animator::describe(Fields& f) {
  const AnimatorController* c = playback_->controller();
  // `c` is a local copy that loading may replace; comparing it with the playback's own pointer
  // afterwards shows whether to switch and restart.
  f.field("controller", c);
  RF_FIELDS(f, speed, unscaledTime, fixedStep);
  if (f.loading() && c != playback_->controller()) playback_->setController(c, true);
}

void Animator::onEnable() { playback_->join(); }
void Animator::onDisable() { playback_->leave(); }

const AnimatorController* Animator::controller() const { return playback_->controller(); }

void Animator::setController(const AnimatorController* c) { playback_->setController(c, false); }

// An unknown name or a parameter of another type is ignored without a message, and getBool() then
// reads false.
void Animator::setBool(std::string_view name, bool value) {
  int i = playback_->parameter(name, AnimatorParameterType::Bool);
  if (i >= 0) playback_->setValue(i, value ? 1 : 0);
}

bool Animator::getBool(std::string_view name) const {
  int i = playback_->parameter(name, AnimatorParameterType::Bool);
  return i >= 0 && playback_->value(i) != 0;
}

void Animator::setInteger(std::string_view name, int value) {
  int i = playback_->parameter(name, AnimatorParameterType::Int);
  if (i >= 0) playback_->setValue(i, value);
}

int Animator::getInteger(std::string_view name) const {
  int i = playback_->parameter(name, AnimatorParameterType::Int);
  return i >= 0 ? playback_->value(i) : 0;
}

// An unknown state changes nothing; naming the current state starts it again from 0.
void Animator::play(std::string_view state) {
  const AnimatorController* c = playback_->controller();
  if (!c) return;
  int s = c->findState(state);
  if (s >= 0) playback_->play(s);
}

bool Animator::hasState(std::string_view state) const {
  const AnimatorController* c = playback_->controller();
  return c && c->findState(state) >= 0;
}

const std::string& Animator::currentStateName() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  const AnimatorController* c = playback_->controller();
  if (!c || playback_->state() < 0) return none;
  return c->states[static_cast<size_t>(playback_->state())].name;
}

float Animator::normalizedTime() const { return playback_->normalizedTime(); }

bool Animator::inTransition() const { return playback_->inTransition(); }

}  // namespace rf
