#pragma once
// The engine's side of an Animator: where it is in its controller, what its tracks are bound to,
// the pose a blend starts from, and its place in the animation pass.
//
// The pass: an Animator joins its world's list when it becomes enabled on an active object
// (onEnable) and leaves it when it stops being so or is freed. The list is kept in creation
// order, so the pass is the same whatever order animators were enabled in, and a world without
// animators has no list at all. Nothing here allocates per frame once an animator has made its
// first pass: bindings and the blend snapshot are sized then.

#include <cstdint>
#include <vector>

#include "platform/animation.h"
#include "platform/ui.h"

namespace rf::engine {

class AnimatorPlayback {
 public:
  explicit AnimatorPlayback(Animator& owner);
  ~AnimatorPlayback();
  AnimatorPlayback(const AnimatorPlayback&) = delete;
  AnimatorPlayback& operator=(const AnimatorPlayback&) = delete;

  Animator& owner() const { return owner_; }
  const AnimatorController* controller() const { return controller_; }
  // Restarts from the controller's default state and parameters. Setting the controller it
  // already plays keeps the playback unless `restart`.
  void setController(const AnimatorController* c, bool restart);

  // Parameter slot of `name` when it has that type, else -1.
  int parameter(std::string_view name, AnimatorParameterType type) const;
  int value(int slot) const { return values_[static_cast<size_t>(slot)]; }
  void setValue(int slot, int v) { values_[static_cast<size_t>(slot)] = v; }

  void play(int state);
  int state() const { return state_; }
  float normalizedTime() const;
  bool inTransition() const { return blending_; }

  // One animation pass of `dt` seconds (before the Animator's speed).
  void advance(float dt);

  // The animation pass of one world.
  void join();
  void leave();

 private:
  // What a track drives; a part or a component that is missing reads empty and is skipped.
  struct Binding {
    Ref<Transform> transform;
    Ref<RectTransform> rect;
    Ref<Image> image;
  };
  // The values of one track's channels (only those the track has are meaningful).
  struct Pose {
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0};
    Vec3 scale{1};
    Vec2 anchoredPosition{0};
    float zRotation = 0;
    Color color;
    bool taken = false;  // the part was there when the blend began
  };

  void reset();
  void bind();
  bool conditionsHold(const AnimatorTransition& t) const;
  void startTransition(const AnimatorTransition& t);
  void writePose();
  static void sample(const AnimationTrack& track, float t, Pose& out);
  static Pose current(const AnimationTrack& track, const Binding& b);
  static void apply(const AnimationTrack& track, const Binding& b, const Pose& p);

  Animator& owner_;
  uint64_t serial_;  // creation order, the order of the pass
  const AnimatorController* controller_ = nullptr;
  std::vector<int> values_;
  int state_ = -1;
  float time_ = 0;  // seconds into the state's clip (speed applied)
  bool blending_ = false;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  std::vector<std::vector<Binding>> bindings_;  // per clip, per track
  std::vector<Pose> snapshot_;                  // per track of the clip being blended into
  bool bound_ = false;
  const World* pass_ = nullptr;  // the world whose pass it is in, while it is in one
};

// The frame's pass: advances every animator in `world`'s pass that is not on the fixed step, in
// creation order: by `dt` game seconds, or by `unscaledDt` for an animator on real time.
void animateWorld(const World& world, float dt, float unscaledDt);
// A fixed step's pass: advances the animators on the fixed step by `h` game seconds, in
// creation order.
void animateFixedStepOf(const World& world, float h);

// How many animators the pass of the world at that address holds (for tests; the world may be
// gone).
size_t animatorsInPass(const World* world);

}  // namespace rf::engine
