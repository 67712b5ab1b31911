#pragma once
// The engine's VideoExport: files in <data folder>/replays, written by the video encoder from
// frames the front end draws offscreen. The application asks pendingFrame() after each frame it
// has drawn and, when a capture is pending, hands the picture to deliverFrame.
//
// The encoding runs on a thread of its own while the next frame is made: deliverFrame copies the
// picture into a one-frame slot (waiting while the encoder has not taken the last one yet), the
// thread converts and encodes it. finish waits for the slot to be encoded; cancel and the
// destructor drop what is left. The encoder is used by that thread alone between begin and the
// end of the export.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/video_encoder.h"
#include "platform/video_export.h"

namespace rf::engine {

class FrameVideoExport final : public VideoExport {
 public:
  explicit FrameVideoExport(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}
  ~FrameVideoExport() override { cancel(); }

  // Whether the front end can draw offscreen (a window and a GL context): set by the application.
  void setCanDraw(bool canDraw) { canDraw_ = canDraw; }
  // The size of the frames to come (the window's), read at begin().
  void setFrameSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  bool available() const override { return canDraw_ && haveVideoEncoder(); }
  bool begin(const std::string& stem, int fps, std::string& error) override;
  bool writing() const override { return encoder_ != nullptr; }
  void captureFrame() override {
    if (encoder_) pending_ = true;
  }
  int framesWritten() const override { return encoded_.load(); }
  bool finish(std::string& pathOrError) override;
  void cancel() override;

  bool pendingFrame() const { return pending_ && encoder_; }
  // RGBA rows bottom first, of the window's size; a frame of another size (the window was
  // resized during the export) ends the export with an error at finish().
  void deliverFrame(const uint8_t* rgba, int width, int height);

 private:
  void encodeLoop();
  // Ends the encoding thread: with `drain`, after it has encoded the frame in the slot.
  void stopWorker(bool drain);

  std::filesystem::path dataDir_;
  bool canDraw_ = false;
  int width_ = 0, height_ = 0;
  std::unique_ptr<VideoEncoder> encoder_;
  std::filesystem::path partial_, final_;
  std::string error_;
  bool pending_ = false;
  std::atomic<int> encoded_{0};
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> slot_, encoding_;  // the frame waiting, the frame being encoded
  bool slotFull_ = false, stopping_ = false, drain_ = false;
  std::string workerError_;  // under mutex_
};

}  // namespace rf::engine
