/*
 * Plays, seeks, frames and exports a recorded replay by driving the flipRecorder step by step.
 * followRecorder begins both fixedUpdate and update, opening or closing the page as the recorder's
 * isShow changes. Playback then advances in fixedUpdate, slider seeks and export frames run in
 * update, and lateUpdate places the camera on the step finally shown. The follow camera's path is
 * worked out once at opening, so a step is framed alike whether played, sought or exported. While
 * exporting_ is set, fixedUpdate moves nothing and the page's buttons other than cancel are
 * refused.
 */
#include "replay/replay_studio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "hero/camera_controller.h"
#include "hero/flip_recorder.h"
#include "platform/time.h"
#include "platform/video_export.h"
#include "state/global_manager.h"
#include "ui/local_text.h"
#include "ui/scene_widgets.h"

namespace rf {

using widgets::setText;
using widgets::show;

namespace {

std::string speedLabel(int quarters) {
  switch (quarters) {
    case 1:
      return "x1/4";
    case 2:
      return "x1/2";
    default:
      return "x1";
  }
}

std::string cameraLabel(StudioCamera c) {
  switch (c) {
    case StudioCamera::Side:
      return localWords("studio.camera.side", "侧面");
    case StudioCamera::Start:
      return localWords("studio.camera.start", "起点");
    default:
      return localWords("studio.camera.follow", "跟随");
  }
}

// A name of its own for each export: the level and the local time it was made.
std::string exportStem() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 15 characters and its terminator.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return "replay-level" + std::to_string(globalManager::currentLevel) + "-" + stamp;
}

}  // namespace

replayStudio::replayStudio() {
  // Event actions name their method as text, so renaming one of these strings breaks the scene
  // data that uses it.
  registerMethod("togglePlay", &replayStudio::togglePlay);
  registerMethod("cycleSpeed", &replayStudio::cycleSpeed);
  registerMethod("cycleCamera", &replayStudio::cycleCamera);
  registerMethod("stepBack", &replayStudio::stepBack);
  registerMethod("stepForward", &replayStudio::stepForward);
  registerMethod("startExport", &replayStudio::startExport);
  registerMethod("cancelExport", &replayStudio::cancelExport);
  registerMethod("closeReplay", &replayStudio::closeReplay);
}

void replayStudio::describe(Fields& f) {
  RF_FIELDS(f, studioPage, controls, playBut, speedText, cameraText, stepText, messageText, slider,
            exportBut, exportPanel, exportBar, exportText);
}

void replayStudio::awake() { instance = this; }

void replayStudio::onDisable() {
  if (exporting_) {
    // Cancels at the exporter directly: endExport would also seek the recorder and change the
    // page.
    videoExport().cancel();
    exporting_ = false;
  }
  if (flipRecorder* r = recorder()) r->holdShow = false;
  // Another studio may have awoken since and taken the instance; that one must stay.
  if (instance == this) instance.reset();
}

flipRecorder* replayStudio::recorder() const { return flipRecorder::instance.get(); }

// Reads 0 while the studio is closed, which also makes applyCamera and startExport do nothing.
int replayStudio::steps() const {
  const flipRecorder* r = recorder();
  return r && open_ ? r->frameCount : 0;
}

// -1 means closed; while open the result is at least 0, even if the recorder reports a negative
// step.
int replayStudio::shownStep() const {
  const flipRecorder* r = recorder();
  return r && open_ ? std::max(r->shownStep(), 0) : -1;
}

// --- opening and closing ------------------------------------------------------------------------

void replayStudio::openStudio() {
  flipRecorder& r = *recorder();
  open_ = true;
  playing_ = true;
  speedQuarters_ = 4;
  quarterSteps_ = 0;
  camera_ = StudioCamera::Follow;
  holdDirection_ = 0;
  // The slider's count runs on across replays, so it is taken over here; otherwise an old drag
  // would count as a new seek in the first update.
  sliderMoves_ = slider ? slider->moves() : 0;
  const int n = r.frameCount;
  // The follow camera's framing of every step, with the recorder put back where it was: the
  // replay has shown step 0 and no event yet.
  const int shownWas = r.frameCountShow;
  followPath_.clear();
  if (cameraController* cam = cameraController::activeCamera.get(); cam && n > 0) {
    std::vector<Vec3> framed(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s) {
      // desiredPosition is read with the recorder posed at that step, so the seek comes first and
      // the controller must still have its target: it is cleared only after this loop.
      r.seekShow(s);
      framed[static_cast<size_t>(s)] = cam->desiredPosition();
    }
    // The share of the way covered in one fixed step, since each recorded step plays as one: a
    // lerpSpeed of 5 gives 5 × 0.02 = 0.1. Without lerp it is 1.
    const float smoothing = cam->lerp ? cam->lerpSpeed * time().fixedDeltaTime() : 1.0f;
    followPath_ = followPath(framed, smoothing, cam->minX, cam->minY);
    followRotation_ = quatFromEuler(cam->targetRotation);
    // Without a target the controller leaves the camera to the studio.
    cameraTarget_ = cam->target;
    cam->target = nullptr;
  }
  if (n > 0) {
    // Undoes the framing loop's seeks. frameCountShow is one past the step on show, so 1 leads
    // back to step 0.
    r.seekShow(std::max(shownWas - 1, 0));
    startPelvis_ = r.recordedPelvisPosition(0);
    // The sign of the travel along x from first to last step; equal positions count as 1.
    jumpDirection_ = r.recordedPelvisPosition(n - 1).x >= startPelvis_.x ? 1.0f : -1.0f;
  }
  // No label state contains -2 (the lowest values are -1), so the next refreshLabels is sure to
  // rebuild every text.
  labelsShow_.fill(-2);
  show(studioPage, true);
  show(controls, true);
  show(exportPanel, false);
  show(exportBut, videoExport().available());
  showMessage("");
  refreshLabels();
  applyCamera();
}

void replayStudio::closeStudio() {
  // Cleared before endExport, which would otherwise seek back into a replay that is over.
  open_ = false;
  holdDirection_ = 0;
  if (exporting_) endExport(false);
  show(studioPage, false);
  // The level's set-up after a replay gives the camera the new hero; otherwise its own target
  // comes back.
  if (cameraController* cam = cameraController::activeCamera.get(); cam && !cam->target)
    cam->target = cameraTarget_;
  cameraTarget_ = nullptr;
  followPath_.clear();
}

void replayStudio::closeReplay() {
  flipRecorder* r = recorder();
  if (!r || !open_ || exporting_) return;
  // Past the last step: the recorder's next step is its end, which sets the level up again.
  r->seekShow(r->frameCount - 1);
  r->showNextStep();
  // Closes in the same call instead of waiting for followRecorder to notice that the show has
  // ended.
  if (!r->isShow) closeStudio();
}

// --- the frame ----------------------------------------------------------------------------------

bool replayStudio::followRecorder() {
  flipRecorder* r = recorder();
  if (!r) return false;
  // Claims the recorder's holdShow on each call, also before a replay starts; onDisable gives it
  // back.
  r->holdShow = true;
  if (r->isShow && !open_) openStudio();
  if (!open_) return false;
  if (!r->isShow) {
    closeStudio();
    return false;
  }
  return true;
}

void replayStudio::fixedUpdate() {
  if (!followRecorder()) return;
  if (exporting_) return;
  // The press itself has already moved one step. Once held for more than kRepeatDelay fixed steps,
  // the button moves one more on each fixed step. seek also pauses, so playSteps does not run
  // after it.
  if (holdDirection_ != 0 && ++heldSteps_ > kRepeatDelay) seek(shownStep() + holdDirection_);
  if (playing_) playSteps();
}

void replayStudio::playSteps() {
  flipRecorder& r = *recorder();
  // Speed is counted in quarters of a step: at 1 the recorder advances on every fourth fixed step,
  // at 2 on every second, at 4 on each. Whole numbers leave no rounding drift.
  quarterSteps_ += speedQuarters_;
  // showNextStep can end the replay, so isShow is asked again before each step.
  while (quarterSteps_ >= 4 && r.isShow) {
    quarterSteps_ -= 4;
    r.showNextStep();
  }
  if (!r.isShow) closeStudio();
}

void replayStudio::update() {
  if (!followRecorder()) return;
  if (exporting_) {
    exportFrame();
  } else if (slider && slider->moves() != sliderMoves_) {
    // A press or a drag of the slider: the step under the finger, paused.
    sliderMoves_ = slider->moves();
    // Value 0 is the first step and 1 the last: with 101 steps, 0.25 gives step 25. Rounding picks
    // the nearest step.
    seek(static_cast<int>(std::lround(slider->value * static_cast<float>(steps() - 1))));
  }
  refreshLabels();
}

void replayStudio::lateUpdate() {
  if (open_) applyCamera();
}

// --- the controls -------------------------------------------------------------------------------

void replayStudio::setPlaying(bool on) {
  if (!open_ || exporting_) return;
  // Play from the last step starts over: its next step would end the replay at once.
  if (on && !playing_ && steps() > 0 && shownStep() >= steps() - 1) seek(0);
  // Set after the seek above, because seek always pauses.
  playing_ = on;
  quarterSteps_ = 0;
  refreshLabels();
}

void replayStudio::togglePlay() { setPlaying(!playing_); }

void replayStudio::setSpeedQuarters(int quarters) {
  // Only 1, 2 and 4 are kept: 0 becomes 1, and 3 becomes 4. cycleSpeed relies on this to go 4, 1,
  // 2, 4 by doubling.
  speedQuarters_ = quarters <= 1 ? 1 : quarters == 2 ? 2 : 4;
  quarterSteps_ = 0;
  refreshLabels();
}

void replayStudio::cycleSpeed() {
  if (exporting_) return;
  setSpeedQuarters(speedQuarters_ == 4 ? 1 : speedQuarters_ * 2);
}

void replayStudio::setCamera(StudioCamera c) {
  camera_ = c;
  refreshLabels();
  if (open_) applyCamera();
}

void replayStudio::cycleCamera() {
  if (exporting_) return;
  setCamera(static_cast<StudioCamera>((static_cast<int>(camera_) + 1) % kStudioCameras));
}

// Every jump passes through here and leaves the replay paused, with labels and camera matching the
// new step at once. Callers that want to go on playing must set playing_ afterwards.
void replayStudio::seek(int step) {
  flipRecorder* r = recorder();
  if (!r || !open_ || !r->isShow || r->frameCount <= 0) return;
  playing_ = false;
  quarterSteps_ = 0;
  r->seekShow(step);
  refreshLabels();
  applyCamera();
}

// Called for both press and release. A press moves one step and starts the hold that fixedUpdate
// repeats; a release, or any call during an export, ends the hold.
void replayStudio::stepBack(bool released) {
  if (released || exporting_) {
    holdDirection_ = 0;
    return;
  }
  seek(shownStep() - 1);
  holdDirection_ = -1;
  heldSteps_ = 0;
}

void replayStudio::stepForward(bool released) {
  if (released || exporting_) {
    holdDirection_ = 0;
    return;
  }
  seek(shownStep() + 1);
  holdDirection_ = 1;
  heldSteps_ = 0;
}

// --- the camera ---------------------------------------------------------------------------------

CameraPose replayStudio::cameraPose(int step) const {
  const flipRecorder* r = recorder();
  const Vec3 pelvis = r ? r->recordedPelvisPosition(step) : Vec3{0};
  switch (camera_) {
    case StudioCamera::Side:
      return sideCamera(pelvis);
    case StudioCamera::Start:
      return startCamera(startPelvis_, jumpDirection_, pelvis);
    default:
      break;
  }
  CameraPose c;
  if (!followPath_.empty()) {
    // The step is clamped to the path, so one past either end takes the nearest framing.
    c.position = followPath_[static_cast<size_t>(
        std::clamp(step, 0, static_cast<int>(followPath_.size()) - 1))];
    c.rotation = followRotation_;
  } else if (cameraController* cam = cameraController::activeCamera.get()) {
    // Without a path the camera's present pose is returned, so applying it leaves the camera where
    // it is.
    c.position = cam->transform().position();
    c.rotation = cam->transform().rotation();
  }
  return c;
}

void replayStudio::applyCamera() {
  cameraController* cam = cameraController::activeCamera.get();
  if (!cam || steps() <= 0) return;
  const CameraPose c = cameraPose(shownStep());
  cam->transform().setPosition(c.position);
  cam->transform().setRotation(c.rotation);
}

// --- the export ---------------------------------------------------------------------------------

float replayStudio::exportProgress() const {
  const int n = steps();
  if (!exporting_ || n <= 0) return 0;
  // Counts encoded frames, not requested ones: 50 of 200 gives 0.25.
  return std::clamp(static_cast<float>(videoExport().framesWritten()) / static_cast<float>(n), 0.0f,
                    1.0f);
}

void replayStudio::startExport() {
  if (!open_ || exporting_ || steps() <= 0) return;
  std::string error;
  // One recorded step becomes one video frame, so 0.02 s steps give 50 frames a second and the
  // video runs at normal speed whatever speedQuarters_ says. Rounding is needed because 0.02 is
  // not exact in a float.
  const int fps = static_cast<int>(std::lround(1.0f / time().fixedDeltaTime()));
  // The engine says why on its own output; the player is told in the game's words.
  if (!videoExport().begin(exportStem(), fps, error)) {
    showMessage(localWords("studio.export.failed", "导出失败"));
    return;
  }
  // State changes only once begin has succeeded; a refused export leaves playback as it was.
  exporting_ = true;
  exportReturnTo_ = shownStep();
  exportNext_ = 0;
  playing_ = false;
  holdDirection_ = 0;
  show(controls, false);
  show(exportPanel, true);
  showMessage("");
  refreshLabels();
}

// One step a frame: the step is posed and framed now, and its picture taken when this frame is
// drawn. The frame after the last capture ends the file.
void replayStudio::exportFrame() {
  flipRecorder& r = *recorder();
  if (exportNext_ < r.frameCount) {
    r.seekShow(exportNext_);
    // After the seek, since the pose is looked up by the shown step; both must precede the drawing
    // that takes the picture.
    applyCamera();
    videoExport().captureFrame();
    ++exportNext_;
    return;
  }
  // A replay of 200 steps takes 200 frames to capture and ends on the next, when the last picture
  // has been drawn.
  endExport(true);
}

void replayStudio::endExport(bool finished) {
  // Cleared first, so that the seek below refreshes the labels as no longer exporting.
  exporting_ = false;
  std::string pathOrError;
  if (!finished) {
    videoExport().cancel();
    showMessage(localWords("studio.export.cancelled", "已取消导出"));
  } else if (videoExport().finish(pathOrError)) {
    showMessage(localFormat("studio.export.saved", "已保存: {0}", {pathOrError}));
  } else {
    showMessage(localWords("studio.export.failed", "导出失败"));
  }
  show(exportPanel, false);
  show(controls, true);
  // Returns to the step shown before the export and stays paused there.
  if (open_) seek(exportReturnTo_);
}

void replayStudio::cancelExport() {
  if (exporting_) endExport(false);
}

// --- labels -------------------------------------------------------------------------------------

void replayStudio::showMessage(const std::string& s) {
  setText(messageText, s);
  show(messageText, !s.empty());
}

void replayStudio::refreshLabels() {
  // What the labels show; rebuilt only when it changed, so that a frame of the replay makes no
  // texts.
  const int percent = exporting_ ? static_cast<int>(std::lround(exportProgress() * 100)) : -1;
  // The dragging flag is part of the key so that a release alone causes a rebuild, which moves the
  // thumb from the finger's place to the exact place of the step.
  const std::array<int, 7> shownNow{shownStep(),
                                    steps(),
                                    speedQuarters_,
                                    static_cast<int>(camera_),
                                    playing_ ? 1 : 0,
                                    percent,
                                    slider && slider->dragging() ? 1 : 0};
  if (shownNow == labelsShow_) return;
  labelsShow_ = shownNow;
  setText(speedText, speedLabel(speedQuarters_));
  setText(cameraText, cameraLabel(camera_));
  const int n = steps();
  const int shown = shownStep();
  // Steps count from 0 but are shown from 1: step 25 of 101 reads "26 / 101".
  setText(stepText, std::to_string(std::max(shown, 0) + 1) + " / " + std::to_string(n));
  if (playBut) playBut->swapSprite(playing_ ? 0 : 1);
  // During a drag the thumb belongs to the finger. setValue does not raise moves(), so this is
  // never mistaken for a seek in update.
  if (slider && !slider->dragging())
    slider->setValue(n > 1 ? static_cast<float>(shown) / static_cast<float>(n - 1) : 0);
  if (exportBar) exportBar->fillAmount = exportProgress();
  if (exporting_)
    setText(exportText,
            localFormat("studio.export.progress", "导出中 {0}%", {std::to_string(percent)}));
}

}  // namespace rf
