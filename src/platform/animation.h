#pragma once
// Animation as the game sees it: an Animator plays an animator controller, a state machine whose
// states play clips of keyframed values of named parts: local rotations, positions and scales of
// their transforms, and for interface elements the anchored position and z rotation of their
// rect transform and the colour of their image.
//
// Sections:
//   1. Controller assets   parameters, clips, states, transitions (assets/animations/NAME.json)
//   2. Animator            the component: parameters, jumps, enable/disable, speed
//
// Timing: every frame, after update and the deferred calls due by the frame's time and before
// lateUpdate, each enabled Animator on an active object advances by the frame delta (game time,
// or real time for an Animator with unscaledTime) times its speed, takes at most one transition
// and writes its pose. An Animator with fixedStep does so in each fixed step instead, by the
// fixed step (0.02 s of game time) times its speed, after the step's due deferred calls and
// before fixedUpdate: a fixedUpdate sees the pose of its own step, and the pose at a game time
// is the same at every frame rate. With time scale 0 no fixed step runs, so it holds still.
// Animators advance in the order they were created. A disabled Animator writes nothing: the pose
// stays as the last frame left it (or as the game moves it), and it resumes where it stopped.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace rf {

namespace engine {
class AnimatorPlayback;
}

// ---------------------------------------------------------------------------------------------
// 1. Controller assets

enum class AnimatorParameterType { Bool, Int };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  int defaultValue = 0;  // bools: 0 or 1
};

// The keys of one part, sorted by time. Each channel list is either empty (the part's value is
// left alone) or holds one value per time. Between keys every channel is interpolated linearly;
// rotations the short way round, z rotations in degrees as written (0 to 360 is a whole turn).
struct AnimationTrack {
  // Name of an object at or below the Animator's object. The part, its RectTransform and its
  // Image are looked up at the first pass after the controller is set; what is missing then is
  // left alone.
  std::string part;
  std::vector<float> times;
  // The part's transform, local to its parent.
  std::vector<Quat> rotations;
  std::vector<Vec3> positions;
  std::vector<Vec3> scales;
  // The part's RectTransform (an interface element): canvas units and degrees.
  std::vector<Vec2> anchoredPositions;
  std::vector<float> zRotations;
  // The part's Image: colour and alpha.
  std::vector<Color> colors;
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
  Animator();
  ~Animator() override;
  void describe(Fields& f) override;  // controller, speed, unscaledTime, fixedStep

  const AnimatorController* controller() const;
  void setController(const AnimatorController* c);

  // Playback speed factor on top of each state's own speed.
  float speed = 1;
  // Advances by real time rather than game time, so that it keeps playing while the game is
  // frozen (time scale 0), as the hint pages do.
  bool unscaledTime = false;
  // Advances in each fixed step rather than each frame (see Timing above), for a pose that what
  // runs on the fixed step reads or that decides the play; unscaledTime is then not consulted.
  bool fixedStep = false;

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
  bool inTransition() const;

 private:
  // Joining and leaving the animation pass.
  void onEnable() override;
  void onDisable() override;

  // The playback state, its bindings and its place in the pass live on the engine's side.
  std::unique_ptr<engine::AnimatorPlayback> playback_;
};

}  // namespace rf
