#pragma once
// The engine's VideoExport: files in <data folder>/replays, written by the video encoder from
// frames the front end draws offscreen. The application asks pendingFrame() after each frame it
// has drawn and, when a capture is pending, hands the picture to deliverFrame.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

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
  int framesWritten() const override { return encoder_ ? encoder_->frames() : frames_; }
  bool finish(std::string& pathOrError) override;
  void cancel() override;

  bool pendingFrame() const { return pending_ && encoder_; }
  // RGBA rows bottom first, of the window's size; a frame of another size (the window was
  // resized during the export) ends the export with an error at finish().
  void deliverFrame(const uint8_t* rgba, int width, int height);

 private:
  std::filesystem::path dataDir_;
  bool canDraw_ = false;
  int width_ = 0, height_ = 0;
  std::unique_ptr<VideoEncoder> encoder_;
  std::filesystem::path partial_, final_;
  std::string error_;
  bool pending_ = false;
  int frames_ = 0;
};

}  // namespace rf::engine
