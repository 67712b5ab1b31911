#pragma once
// Records the last jump, one physics step at a time, and replays it on a fresh hero one step per
// physics step with its sounds and effects. The stores are allocated once, when the recorder is
// created, and reused: recording and replay allocate nothing.
//
// A step's pose is the one the recorder finds in its own fixedUpdate: the fixed-step animators
// have advanced, and the hero's step (made later in the level than the recorder) follows. So in
// the crouch and the stand-up a replayed foot can sit up to about a centimetre off the place the
// pinning then holds it at.
//
// States: idle; recording (isRecording, from record() until the level is set up or the store is
// full); replaying (isShow, from showRecordedFlip() until the last recorded step is shown).

#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"

namespace rf {

class flipRecorder : public Component {
  RF_COMPONENT(flipRecorder)
 public:
  inline static Ref<flipRecorder> instance;

  static constexpr int kParts = 18;
  // The source part (index into the hero's 21 animated parts or the ragdoll's 23) that recorded
  // part `recorded` (0 .. kParts - 1) is taken from: source indices 0, 5 and 9 are skipped.
  static constexpr int sourcePart(int recorded) {
    return recorded + 1 + (recorded >= 4 ? 1 : 0) + (recorded >= 7 ? 1 : 0);
  }
  static constexpr int maxAudioEffects = 10;

  Ref<ParticleEffect> landingEffect;
  bool resizeFrames = false;
  std::vector<Ref<Transform>> heroTransformPart;
  std::vector<Vec3> pelvisPositionRecordedFrames;
  std::vector<Quat> pelvisRotationRecordedFrames;
  std::vector<Quat> rotationRecorded;  // maxFrames rows x kParts columns, row-major
  bool isRecording = false;
  bool isShow = false;
  int frameCount = 0;
  int frameCountShow = 0;
  int maxFrames = 1000;
  std::vector<int> audioEffectNumber = std::vector<int>(maxAudioEffects, 0);
  std::vector<int> audioEffectFrame = std::vector<int>(maxAudioEffects, 0);
  std::vector<int> audioEffectSourceNumber = std::vector<int>(maxAudioEffects, 0);
  std::vector<float> audioEffectVolume = std::vector<float>(maxAudioEffects, 0.0f);
  int audioEffectRecorded = 0;
  int audioEffectShowed = 0;
  std::vector<Vec3> smokeEffectPosition = std::vector<Vec3>(2, Vec3{0});
  std::vector<int> smokeEffectFrame = std::vector<int>(2, 0);
  int smokeEffectRecorded = 0;
  int smokeEffectShowed = 0;

  flipRecorder();
  // The frame stores are left out of the description (and so of the state dump): they hold
  // 1000 steps of 20 poses each. frameCount says how much of them a recording holds.
  void describe(Fields& f) override;
  void awake() override;
  void onDisable() override;
  // Every physics step, first the recording, then the replay.
  void fixedUpdate() override;

  void record(const std::vector<Ref<Transform>>& transformPart);
  void swapTransformPart(const std::vector<Ref<Transform>>& transformPart);
  void recordAudioEffect(int numberEffect, float volume, int sourceNumber);
  void recordSmokeEffect(Vec3 position);
  void stopRecording();
  void showRecordedFlip(const std::vector<Ref<Transform>>& transformPart);

  // Random access for a driver of the replay (the replay studio). While `holdShow` is set the
  // replay does not step by itself in fixedUpdate: the driver moves it with showNextStep (one
  // step as fixedUpdate takes it, events and end included) and seekShow.
  bool holdShow = false;
  void showNextStep() {
    if (isShow) showStep();
  }
  // Shows `step` (clamped into the recording) without its sounds or effects; the events of the
  // steps after it fire when playing on reaches them. The pose of a step is the recorded one
  // however the step was reached.
  void seekShow(int step);
  // The step a replay shows now, -1 before its first.
  int shownStep() const { return frameCountShow - 1; }
  // The recorded pelvis position of a step (clamped into the recording).
  Vec3 recordedPelvisPosition(int step) const;

 private:
  // heroTransformPart from a source part array (the 21 animated parts or the 23 of the ragdoll),
  // skipping source indices 0, 5 and 9.
  void bindParts(const std::vector<Ref<Transform>>& source);
  void applyStep(int step);
  void recordStep();
  void showStep();
};

}  // namespace rf
