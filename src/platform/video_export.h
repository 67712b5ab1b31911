#pragma once
// Writing what the game shows into a video file of the data folder. The game asks for a file,
// then for one frame at a time: the engine draws that frame's picture a second time, offscreen
// at the window's size and without the interface, and hands it to its encoder. A file is made
// under a partial name and takes its own name only when it is finished, so a cancelled (or
// interrupted) export never leaves a file that looks whole.
//
// States: idle -> writing (begin) -> idle (finish or cancel). Where the build or the machine
// cannot write videos (headless runs, the browser) available() is false and begin refuses.

#include <string>

namespace rf {

class VideoExport {
 public:
  virtual ~VideoExport() = default;
  virtual bool available() const = 0;
  // Opens "<stem>.<extension>" in the data folder's replays folder for frames of the window's
  // present size at `fps` frames a second. False, with `error` for the player, when it cannot.
  virtual bool begin(const std::string& stem, int fps, std::string& error) = 0;
  virtual bool writing() const = 0;
  // The picture of the frame being made now becomes the next video frame; it is taken when the
  // frame is drawn, after the game's updates have posed the scene.
  virtual void captureFrame() = 0;
  // Frames encoded so far (a capture counts once its frame has been drawn).
  virtual int framesWritten() const = 0;
  // Ends the file. True with `pathOrError` the file's full path; false with what went wrong
  // (nothing is left behind then).
  virtual bool finish(std::string& pathOrError) = 0;
  // Stops and removes the partial file.
  virtual void cancel() = 0;
};

// The run's exporter; one that is never available where the engine installed none.
VideoExport& videoExport();

}  // namespace rf
