#pragma once
// The replay studio: the controls over the replay of the last jump. It opens when the recorder
// starts a replay (the game page's replay button) and closes when the replay ends; untouched it
// plays the replay as it always played, one recorded step per physics step to its end, which sets
// the level up again.
//
// The studio drives the recorder itself (flipRecorder::holdShow): it shows step i with the pose
// recorded for step i, so a step looks the same however it was reached, and the camera is a
// function of the step too (studio_cameras.h). Sounds and effects of a step fire when playing
// forward shows it; a scrub or a single step shows the pose alone.
//
// States while open:
//   playing (at speed 1, 1/2 or 1/4: a step every 1, 2 or 4 physics steps) <-> paused
//     (the play button; a single step, a scrub or a drag of the slider pause);
//   exporting (from either): the steps 0 .. last one per frame into the video, the controls
//     hidden behind a progress bar; the export's end or its cancel goes back to paused at the
//     step where it began.
// Playing past the last step ends the replay; the close button ends it at once. A step button
// held for longer than kRepeatDelay steps repeats every physics step, so a key, a game pad or a
// finger can scrub with it.

#include <array>
#include <string>
#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "replay/replay_slider.h"
#include "replay/studio_cameras.h"
#include "ui/button.h"

namespace rf {

class flipRecorder;
class cameraController;

class replayStudio : public Component {
  RF_COMPONENT(replayStudio)
 public:
  inline static Ref<replayStudio> instance;
  static constexpr int kRepeatDelay = 20;  // physics steps a step button is held before it repeats

  // The scene's widgets (each may be missing: the studio then works without it).
  Ref<Object> studioPage;  // shown while a replay runs
  Ref<Object> controls;    // the controls, hidden during an export
  Ref<button> playBut;     // its sprites: 0 pause (shown while playing), 1 play
  Ref<Text> speedText;
  Ref<Text> cameraText;
  Ref<Text> stepText;
  Ref<Text> messageText;  // the export's outcome: the path of the file, or that it failed
  Ref<replaySlider> slider;
  Ref<Object> exportBut;    // hidden where no video can be written
  Ref<Object> exportPanel;  // the progress bar and the cancel button
  Ref<Image> exportBar;     // a horizontal fill
  Ref<Text> exportText;

  replayStudio();
  void describe(Fields& f) override;
  void awake() override;
  void onDisable() override;
  void fixedUpdate() override;
  void update() override;
  void lateUpdate() override;

  // The controls' operations (scene bindings). The step buttons' `released` is false on the
  // press and true on the release.
  void togglePlay();
  void cycleSpeed();   // 1 -> 1/4 -> 1/2 -> 1
  void cycleCamera();  // follow -> side -> start -> follow
  void stepBack(bool released);
  void stepForward(bool released);
  void startExport();
  void cancelExport();
  void closeReplay();

  // The state machine, for the controls and for tests.
  bool isOpen() const { return open_; }
  bool isPlaying() const { return playing_; }
  bool isExporting() const { return exporting_; }
  int speedQuarters() const { return speedQuarters_; }  // 4: speed 1, 2: 1/2, 1: 1/4
  StudioCamera camera() const { return camera_; }
  void setSpeedQuarters(int quarters);
  void setCamera(StudioCamera c);
  void setPlaying(bool on);
  // The recorded steps and the one shown (-1 with no replay).
  int steps() const;
  int shownStep() const;
  // Shows a step (clamped), paused; its sounds and effects do not fire.
  void seek(int step);
  // The camera for a step in the chosen mode.
  CameraPose cameraPose(int step) const;
  // The export's progress, 0 .. 1.
  float exportProgress() const;

 private:
  flipRecorder* recorder() const;
  void openStudio();
  void closeStudio();
  // Opens the studio when the recorder starts a replay and closes it when the replay ends;
  // true while a replay is open.
  bool followRecorder();
  void playSteps();
  void exportFrame();
  void endExport(bool finished);
  void applyCamera();
  void refreshLabels();
  void showMessage(const std::string& s);

  bool open_ = false;
  bool playing_ = true;
  int speedQuarters_ = 4;
  int quarterSteps_ = 0;  // physics steps played, in quarters of a replay step
  StudioCamera camera_ = StudioCamera::Follow;
  int holdDirection_ = 0;  // a step button held: -1 back, +1 forward
  int heldSteps_ = 0;
  bool exporting_ = false;
  int exportNext_ = 0;      // the next step to capture
  int exportReturnTo_ = 0;  // where the player was when the export began
  int sliderMoves_ = 0;
  std::vector<Vec3> followPath_;  // the follow camera per step, made when the studio opens
  Quat followRotation_{1, 0, 0, 0};
  Vec3 startPelvis_{0};
  float jumpDirection_ = 1;
  Ref<Transform> cameraTarget_;      // the follow camera's own target, given back at the close
  std::array<int, 7> labelsShow_{};  // what the labels were last made for
};

}  // namespace rf
