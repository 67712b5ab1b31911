#pragma once
// Ghosts of the best jumps. For every jump position of a level the best clean landing of the
// arcade mode (inside the zone, the most landing points; a tie keeps the older one) is kept in
// DATA_DIR/ghosts/levelN.ghost (ghost_file.h). While the player waits and prepares at a position
// that has one, a translucent copy of the hero replays it beside him, from the same start, one
// recorded step per physics step (drawn 0.7 m nearer the camera, kBesideZ).
//
// The keeper records every attempt itself, whatever the replay setting, the way the flip
// recorder does (the same 18 parts, their world poses at the same point of the step, the same
// rolling window while the hero swings on a bar or waits on a dontRotate position), from the
// first press of the jump button. A clean landing inside the zone (heroLanding tells it) keeps
// recording for kTailSteps more steps, so the ghost is seen standing, and is then compared with
// the kept one and, when better, written.
//
// Playback: while the hero stands by (no press yet) the ghost loops: its whole jump, then
// kPauseSteps on its last pose, then again. The first press of each attempt restarts it at step 0,
// so that it jumps with the player, step for step; after its last step it holds its last pose
// until the next hero. It is hidden in the tutorial, during the replay of the last jump, at a
// position without a ghost, and when the setting ghostsOn is off.
//
// The ghost is a copy of the animated hero's transforms and skinned mesh only: no collider, no
// rigid body, no animator, no sound. It never touches the live hero, whose physics runs exactly
// as without it. It is drawn translucent (the mesh's tint) and casts no shadow.
//
// One keeper per level scene, made by the level driver at its start (attachTo). Nothing is
// allocated per step: the recording store is allocated once; a new best copies it out.

#include <string>
#include <vector>

#include "ghost/ghost_file.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace rf {

class flipController;
class levelManager;

class ghostKeeper : public Component {
  RF_COMPONENT(ghostKeeper)
 public:
  inline static Ref<ghostKeeper> instance;

  static constexpr int kMaxSteps = ghostFile::kMostSteps;
  static constexpr int kTailSteps = 40;   // recorded after a clean landing: 0.8 s of settling
  static constexpr int kPauseSteps = 50;  // the loop rests 1 s on the last pose
  // The ghost is moved this far along z (metres; negative: toward the follow camera, which looks
  // along +z from 14 m), so that it is drawn over the hero rather than hidden behind him: a jump
  // the same as the ghost's shows the hero through it, one that parts from it shows both.
  static constexpr float kBesideZ = -0.7f;
  static constexpr Color kTint{0.78f, 0.9f, 1.0f, 0.5f};

  // Makes the level's keeper (once per scene) and its ghost model from the driver's hero
  // template, and reads the level's ghost file. Call after the template is dressed.
  static ghostKeeper* attachTo(levelManager& level);

  // The level's driver calls it for a clean landing of the arcade mode inside the zone, at
  // position `position`, worth `points` landing points.
  void cleanLanding(int position, int points);

  // --- state (also in the dump) ------------------------------------------------------------
  int level = -1;
  bool showing = false;     // the ghost model is shown
  int shownStep = 0;        // step of the kept jump on show
  bool recording = false;
  int recordedSteps = 0;
  int keptPosition = -1;    // a clean landing waits for its tail: its position, else -1
  int keptPoints = 0;
  std::string fileProblem;  // why the level's file was refused this run, or empty

  ghostKeeper();
  void describe(Fields& f) override;
  void onDisable() override;
  void fixedUpdate() override;

  // The kept jump of a position, or nullptr.
  const ghostJump* jumpAt(int position) const;
  const std::vector<ghostJump>& jumps() const { return jumps_; }
  // The ghost model's root (its 21 parts below it).
  Object* ghostModel() const { return model_.get(); }

 private:
  void buildModel(const levelManager& level);
  void loadFile();
  void startAttempt(flipController& hero);
  void recordStep();
  void finishKept();
  void dropRecording();
  void show(const ghostJump* jump, int step);

  std::vector<ghostJump> jumps_;
  bool writable_ = true;  // false: the file could not be moved aside; it is left alone
  // The recording store, as the flip recorder's: kMaxSteps rows of 18 parts.
  std::vector<Vec3> pelvisPosition_;
  std::vector<Quat> pelvisRotation_;
  std::vector<Quat> rotation_;
  std::vector<Ref<Transform>> heroParts_;  // the live hero's 18 recorded parts
  bool rolling_ = false;                   // the rolling window is on (bar or dontRotate)
  int tailLeft_ = 0;
  // The hero the keeper follows, and what it has seen of it.
  Ref<flipController> hero_;
  bool pressed_ = false;  // the hero's first press has been seen
  int position_ = -1;     // the position the hero stands at
  bool ghostAtStart_ = false;  // the position had a ghost when this hero was made
  const ghostJump* playing_ = nullptr;
  int loopRest_ = 0;  // steps left of the loop's rest
  // The ghost model: its root, the 18 parts the poses are set on.
  Ref<Object> model_;
  std::vector<Ref<Transform>> ghostParts_;
};

}  // namespace rf
