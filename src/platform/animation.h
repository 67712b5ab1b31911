#pragma once
// Animation as the game sees it: an Animator plays an animator controller, a state machine whose
// states play clips of keyframed local rotations (and optionally positions) of named parts.
//
// Sections:
//   1. Controller assets   parameters, clips, states, transitions (assets/animations/NAME.json)
//   2. Animator            the component: parameters, jumps, enable/disable, speed
//
// Timing: every frame, after update and the deferred calls and before lateUpdate, each enabled
// Animator on an active object advances by the game-time frame delta times its speed, takes at
// most one transition and writes its pose. A disabled Animator writes nothing: the pose stays as
// the last frame left it (or as the game moves it), and it resumes where it stopped.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
// 1. Controller assets

enum class AnimatorParameterType { Bool, Int };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  int defaultValue = 0;  // bools: 0 or 1
};

// The keys of one part, sorted by time. Rotations and positions are local to the part's parent;
// either list may be empty (that channel is left alone), otherwise it has one value per time.
struct AnimationTrack {
  std::string part;  // name of an object at or below the Animator's object
  std::vector<float> times;
  std::vector<Quat> rotations;
  std::vector<Vec3> positions;
};

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds
  std::vector<AnimationTrack> tracks;
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into the controller's clips
  float speed = 1;
  bool loop = true;  // otherwise the clip holds its last pose
};

enum class ConditionMode { IsTrue, IsFalse, Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
  int parameter = -1;
  ConditionMode mode = ConditionMode::IsTrue;
  int value = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state (never into the state it is already in)
  int to = -1;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 0;  // in the source state's normalised time (1 = one clip length)
  float duration = 0;  // seconds of blending from the pose at the moment it starts
};

class AnimatorController : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::AnimatorController;
  AssetKind kind() const override { return kKind; }

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  // Checked in this order, from-any ones first.
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int findState(std::string_view name) const;      // -1 when unknown
  int findParameter(std::string_view name) const;  // -1 when unknown
};

// ---------------------------------------------------------------------------------------------
// 2. Animator

class Animator : public Component {
  RF_COMPONENT(Animator)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;  // controller, speed

  const AnimatorController* controller() const { return controller_; }
  void setController(const AnimatorController* c);

  // Playback speed factor on top of each state's own speed.
  float speed = 1;

  // Parameters by name; an unknown name or a mismatched type is ignored (get returns 0).
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;

  // Jumps to a state at its start, without blending; the pose follows at the next animation
  // pass. An unknown name is ignored.
  void play(std::string_view state);
  bool hasState(std::string_view state) const;
  // The state playing, or the one being blended into.
  const std::string& currentStateName() const;
  float normalizedTime() const;
  bool inTransition() const { return blending_; }

  // One animation pass of `dt` game seconds (the engine's animation system calls it).
  void advance(float dt);

 private:
  struct Binding {
    Ref<Transform> target;
  };
  struct Snapshot {
    Ref<Transform> target;
    Vec3 position;
    Quat rotation;
  };
  void reset();
  void bind();
  void startTransition(const AnimatorTransition& t);
  bool conditionsHold(const AnimatorTransition& t) const;
  void writePose();

  const AnimatorController* controller_ = nullptr;
  std::vector<int> values_;
  int state_ = -1;
  float time_ = 0;  // seconds into the state's clip (speed applied)
  bool blending_ = false;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  std::vector<Snapshot> snapshot_;
  std::vector<std::vector<Binding>> bindings_;  // per clip, per track
  bool bound_ = false;
};

}  // namespace rf
