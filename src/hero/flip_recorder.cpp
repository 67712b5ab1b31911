/*
 * Stores a jump as rows of poses plus two short lists of sound and effect events, then plays them
 * back onto whatever parts are bound. Recording and replay share one set of bound parts and one
 * set of stores, so a new record() writes over the old jump. frameCount is both the next row to
 * write and the number of valid rows, and frameCountShow is the next row to show. Events carry the
 * row number current when they were told, which keeps them in step with the poses.
 */
#include "hero/flip_recorder.h"

#include <algorithm>
#include <string>

#include "level/level_manager.h"
#include "scenery/audio_effects.h"

namespace rf {

namespace {
// A recording of more steps than this (20 minutes at 50 steps a second) is no jump; the stores
// would take gigabytes long before the count overflows.
constexpr int kMostFrames = 60000;
// The rolling window keeps the last 30 to 59 steps while the hero swings or waits.
constexpr int kWindowEnd = 59;
constexpr int kWindowKeep = 30;
constexpr int kMaxSmokeEffects = 2;
}  // namespace

flipRecorder::flipRecorder() {}

void flipRecorder::describe(Fields& f) {
  RF_FIELDS(f, landingEffect, resizeFrames, heroTransformPart, isRecording, isShow, frameCount,
            frameCountShow, maxFrames, audioEffectNumber, audioEffectFrame, audioEffectSourceNumber,
            audioEffectVolume, audioEffectRecorded, audioEffectShowed, smokeEffectPosition,
            smokeEffectFrame, smokeEffectRecorded, smokeEffectShowed);
  // maxFrames sizes the stores in awake(), so a loaded value is checked here. 0 and kMostFrames
  // themselves pass.
  if (f.loading() && (maxFrames < 0 || maxFrames > kMostFrames))
    f.fail("maxFrames " + std::to_string(maxFrames) + " is not a number of steps between 0 and " +
           std::to_string(kMostFrames));
}

void flipRecorder::awake() {
  instance = this;
  // The row count is fixed here, and recordStep() checks only against maxFrames. Raising maxFrames
  // afterwards without allocating again would write past the stores. With the default 1000 rows,
  // the rotations take 1000 * 18 = 18000 entries.
  const size_t rows = static_cast<size_t>(std::max(maxFrames, 0));
  pelvisPositionRecordedFrames.assign(rows, Vec3{0});
  pelvisRotationRecordedFrames.assign(rows, Quat{1, 0, 0, 0});
  rotationRecorded.assign(rows * kParts, Quat{1, 0, 0, 0});
  heroTransformPart.assign(kParts, Ref<Transform>());
  audioEffectNumber.assign(maxAudioEffects, 0);
  audioEffectFrame.assign(maxAudioEffects, 0);
  audioEffectSourceNumber.assign(maxAudioEffects, 0);
  audioEffectVolume.assign(maxAudioEffects, 0.0f);
  smokeEffectPosition.assign(kMaxSmokeEffects, Vec3{0});
  smokeEffectFrame.assign(kMaxSmokeEffects, 0);
  // Counts a scene may give are held inside the stores.
  frameCount = std::clamp(frameCount, 0, maxFrames);
  frameCountShow = std::clamp(frameCountShow, 0, maxFrames);
  audioEffectRecorded = std::clamp(audioEffectRecorded, 0, maxAudioEffects);
  smokeEffectRecorded = std::clamp(smokeEffectRecorded, 0, kMaxSmokeEffects);
  if (Ref<Object> o = world().find("landingEffect"))
    landingEffect = o->getComponent<ParticleEffect>();
}

void flipRecorder::onDisable() {
  // Another recorder may have put itself in instance since, and its entry must survive this one's
  // end.
  if (instance == this) instance.reset();
}

// --- recording ----------------------------------------------------------------------------------

void flipRecorder::bindParts(const std::vector<Ref<Transform>>& source) {
  // Source indices 0 (the rig's root) and 5 and 9 (the foot end points) are not recorded.
  for (int k = 0; k < kParts; ++k) {
    // Parts 0 to 17 come from source indices 1 to 20, for example part 4 from 6 and part 7 from
    // 10. A source that is too short gives a null part, which recording and replay pass over.
    const size_t from = static_cast<size_t>(sourcePart(k));
    heroTransformPart[static_cast<size_t>(k)] = from < source.size() ? source[from] : nullptr;
  }
}

void flipRecorder::record(const std::vector<Ref<Transform>>& transformPart) {
  bindParts(transformPart);
  audioEffectRecorded = 0;
  smokeEffectRecorded = 0;
  frameCount = 0;
  isRecording = true;
}

void flipRecorder::swapTransformPart(const std::vector<Ref<Transform>>& transformPart) {
  // Later rows then follow the new parts in the same columns. Outside a recording the call is
  // ignored, so it can't take the parts away from a replay.
  if (isRecording) bindParts(transformPart);
}

void flipRecorder::recordAudioEffect(int numberEffect, float volume, int sourceNumber) {
  // The producers of one jump never reach the capacity; further events are dropped.
  if (!isRecording || audioEffectRecorded >= maxAudioEffects) return;
  const size_t i = static_cast<size_t>(audioEffectRecorded);
  audioEffectNumber[i] = numberEffect;
  // frameCount is the row the next recordStep() fills, so a sound told after row 41 was stored
  // gets 42 and belongs to the pose that follows it.
  audioEffectFrame[i] = frameCount;
  audioEffectSourceNumber[i] = sourceNumber;
  audioEffectVolume[i] = volume;
  audioEffectRecorded += 1;
}

void flipRecorder::recordSmokeEffect(Vec3 position) {
  if (!isRecording || smokeEffectRecorded >= kMaxSmokeEffects) return;
  const size_t i = static_cast<size_t>(smokeEffectRecorded);
  smokeEffectPosition[i] = position;
  smokeEffectFrame[i] = frameCount;
  smokeEffectRecorded += 1;
}

void flipRecorder::stopRecording() { isRecording = false; }

void flipRecorder::recordStep() {
  // A full store ends the recording but keeps its rows, so the start of a long jump can still be
  // replayed.
  if (frameCount >= maxFrames) {
    isRecording = false;  // full
    return;
  }
  const size_t row = static_cast<size_t>(frameCount);
  if (Transform* pelvis = heroTransformPart[0]) {
    pelvisPositionRecordedFrames[row] = pelvis->position();
    pelvisRotationRecordedFrames[row] = pelvis->rotation();
  }
  // The pelvis has its own stores, so column 0 of each row stays unused. Other parts keep only
  // their rotation. Row 2, part 3 lies at 2 * 18 + 3 = 39.
  for (int k = 1; k < kParts; ++k)
    if (Transform* t = heroTransformPart[static_cast<size_t>(k)])
      rotationRecorded[row * kParts + static_cast<size_t>(k)] = t->rotation();
  // Once row 59 is written, rows 30 to 59 move down to 0 to 29. The count is set to 29 and raised
  // below, so the next step writes row 30. The two ranges don't overlap, which the forward copy
  // relies on.
  if (resizeFrames && frameCount == kWindowEnd) {
    const int moved = kWindowEnd + 1 - kWindowKeep;
    std::copy_n(pelvisPositionRecordedFrames.begin() + moved, kWindowKeep,
                pelvisPositionRecordedFrames.begin());
    std::copy_n(pelvisRotationRecordedFrames.begin() + moved, kWindowKeep,
                pelvisRotationRecordedFrames.begin());
    std::copy_n(rotationRecorded.begin() + moved * kParts, kWindowKeep * kParts,
                rotationRecorded.begin());
    frameCount = kWindowKeep - 1;
  }
  frameCount += 1;
}

// --- replay -------------------------------------------------------------------------------------

void flipRecorder::applyStep(int step) {
  const size_t row = static_cast<size_t>(step);
  if (Transform* pelvis = heroTransformPart[0]) {
    pelvis->setPosition(pelvisPositionRecordedFrames[row]);
    pelvis->setRotation(pelvisRotationRecordedFrames[row]);
  }
  for (int k = 1; k < kParts; ++k)
    if (Transform* t = heroTransformPart[static_cast<size_t>(k)])
      t->setRotation(rotationRecorded[row * kParts + static_cast<size_t>(k)]);
}

void flipRecorder::showRecordedFlip(const std::vector<Ref<Transform>>& transformPart) {
  bindParts(transformPart);
  frameCountShow = 0;
  // The first pose is shown at once, so the hero doesn't stand in another pose until the next
  // step. An empty recording still sets isShow, and the next showStep() ends it.
  if (frameCount > 0) {
    applyStep(0);
    frameCountShow = 1;
  }
  audioEffectShowed = 0;
  smokeEffectShowed = 0;
  isShow = true;
}

void flipRecorder::showStep() {
  if (frameCountShow >= frameCount) {
    // Cleared before the level is told, so a replay started from within that call isn't switched
    // off again.
    isShow = false;
    if (levelManager* level = levelManager::currentLevelManager) level->showRecordedFlipStop();
    return;
  }
  applyStep(frameCountShow);
  // At most one sound starts per step. Two sounds stamped 42 start at steps 42 and 43, which is
  // why the test is >= and not ==.
  if (audioEffectShowed < audioEffectRecorded &&
      frameCountShow >= audioEffectFrame[static_cast<size_t>(audioEffectShowed)]) {
    const size_t i = static_cast<size_t>(audioEffectShowed);
    if (levelManager* level = levelManager::currentLevelManager) {
      // A negative source number becomes a huge index here and fails the size test below.
      const size_t source = static_cast<size_t>(audioEffectSourceNumber[i]);
      if (source < level->audioSources.size() && level->audioSources[source])
        level->audioSources[source]->playClip(audioEffectNumber[i], audioEffectVolume[i]);
    }
    // Counted even when no source could play it, otherwise it would hold up every later sound.
    audioEffectShowed += 1;
  }
  if (smokeEffectShowed < smokeEffectRecorded &&
      frameCountShow >= smokeEffectFrame[static_cast<size_t>(smokeEffectShowed)]) {
    // A blood effect replays as the landing effect at the blood's place.
    if (landingEffect) {
      landingEffect->clear();
      landingEffect->transform().setPosition(
          smokeEffectPosition[static_cast<size_t>(smokeEffectShowed)]);
      landingEffect->play();
    }
    smokeEffectShowed += 1;
  }
  frameCountShow += 1;
}

void flipRecorder::seekShow(int step) {
  // With no rows the clamp below would have an upper bound of -1, under its lower one.
  if (!isShow || frameCount <= 0) return;
  step = std::clamp(step, 0, frameCount - 1);
  applyStep(step);
  // Playing on continues with the row after this one. After a seek to 10 the next step shows 11,
  // and after a seek to the last row it ends the replay.
  frameCountShow = step + 1;
  // The events the replay would have fired by this step count as fired; a dust cloud of another
  // place in the jump is not left hanging.
  // The first step starts the replay over, as showRecordedFlip began it: no event fired yet.
  audioEffectShowed = 0;
  while (step > 0 && audioEffectShowed < audioEffectRecorded &&
         audioEffectFrame[static_cast<size_t>(audioEffectShowed)] <= step)
    audioEffectShowed += 1;
  smokeEffectShowed = 0;
  while (step > 0 && smokeEffectShowed < smokeEffectRecorded &&
         smokeEffectFrame[static_cast<size_t>(smokeEffectShowed)] <= step)
    smokeEffectShowed += 1;
  if (landingEffect) landingEffect->clear();
}

Vec3 flipRecorder::recordedPelvisPosition(int step) const {
  if (frameCount <= 0) return Vec3{0};
  return pelvisPositionRecordedFrames[static_cast<size_t>(std::clamp(step, 0, frameCount - 1))];
}

void flipRecorder::fixedUpdate() {
  if (isRecording) recordStep();
  if (isShow && !holdShow) showStep();
}

}  // namespace rf
