// Placeholder until the recorder lands.
#include "hero/flip_recorder.h"

namespace rf {

flipRecorder::flipRecorder() {}
void flipRecorder::describe(Fields& f) {
  RF_FIELDS(f, landingEffect, resizeFrames, heroTransformPart, isRecording, isShow, frameCount,
            frameCountShow, maxFrames, audioEffectNumber, audioEffectFrame,
            audioEffectSourceNumber, audioEffectVolume, audioEffectRecorded, audioEffectShowed,
            smokeEffectPosition, smokeEffectFrame, smokeEffectRecorded, smokeEffectShowed);
}
void flipRecorder::awake() { instance = this; }
void flipRecorder::onDisable() {
  if (instance == this) instance.reset();
}
void flipRecorder::fixedUpdate() {}
void flipRecorder::record(const std::vector<Ref<Transform>>&) {}
void flipRecorder::swapTransformPart(const std::vector<Ref<Transform>>&) {}
void flipRecorder::recordAudioEffect(int, float, int) {}
void flipRecorder::recordSmokeEffect(Vec3) {}
void flipRecorder::stopRecording() { isRecording = false; }
void flipRecorder::showRecordedFlip(const std::vector<Ref<Transform>>&) {}
void flipRecorder::bindParts(const std::vector<Ref<Transform>>&) {}
void flipRecorder::applyStep(int) {}

}  // namespace rf
