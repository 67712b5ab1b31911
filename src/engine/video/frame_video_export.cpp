/*
 * Turns frames handed over one at a time into a finished video in the replays folder. begin picks
 * a free name, opens the encoder on a partial file and starts a worker thread; deliverFrame passes
 * pictures to that thread through a single slot guarded by mutex_. finish and cancel join the
 * thread before they touch the encoder, and the file gets its final name only after finish has
 * succeeded. Where no exporter is installed, videoExport hands out one that refuses to begin.
 */
#include "engine/video/frame_video_export.h"

#include <cstdio>
#include <system_error>

#include "engine/core/runtime.h"
#include "engine/core/services.h"

namespace rf::engine {

bool FrameVideoExport::begin(const std::string& stem, int fps, std::string& error) {
  cancel();
  if (!available()) {
    error = "videos cannot be written here";
    return false;
  }
  const std::filesystem::path dir = dataDir_ / "replays";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot make " + dir.string() + ": " + ec.message();
    return false;
  }
  // The stem is the game's; only its plain characters make the name.
  std::string name;
  // Separators and dots are dropped too, so the stem cannot lead out of the folder: "Day 3/a"
  // gives "Day3a".
  for (char c : stem)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_')
      name += c;
  if (name.empty()) name = "replay";
  const std::string ext = std::string(".") + videoExtension();
  // A name no earlier export has taken: earlier videos are the player's.
  final_ = dir / (name + ext);
  // With replay.webm and replay-2.webm present, n stops at 3. An error from exists counts as "not
  // there" and ends the search.
  for (int n = 2; std::filesystem::exists(final_, ec); ++n)
    final_ = dir / (name + "-" + std::to_string(n) + ext);
  partial_ = final_;
  partial_ += ".part";
  error_.clear();
  encoded_ = 0;
  encoder_ = openVideoEncoder(partial_, width_, height_, fps, error);
  if (!encoder_) {
    std::fprintf(stderr, "video export: %s\n", error.c_str());
    std::filesystem::remove(partial_, ec);
    return false;
  }
  // Reset while no worker runs; the new thread reads these flags at once, so it is started last.
  slotFull_ = stopping_ = drain_ = false;
  workerError_.clear();
  worker_ = std::thread([this] { encodeLoop(); });
  return true;
}

void FrameVideoExport::encodeLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return slotFull_ || stopping_; });
    // Without drain a waiting frame is dropped; with drain a full slot is encoded first, and the
    // next pass leaves.
    if (stopping_ && (!drain_ || !slotFull_)) return;
    // The swap hands the picture over without a copy and leaves the old buffer to be refilled.
    // Encoding then runs unlocked, so the next frame can be delivered meanwhile.
    std::swap(slot_, encoding_);
    slotFull_ = false;
    const bool failed = !workerError_.empty();
    lock.unlock();
    changed_.notify_all();
    std::string error;
    // After a failure the frames are taken and dropped: finish reports the first error.
    const bool ok = failed || encoder_->addFrame(encoding_.data(), true, error);
    lock.lock();
    if (!ok) workerError_ = error;
    if (!failed && ok) encoded_ += 1;
  }
}

void FrameVideoExport::stopWorker(bool drain) {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    drain_ = drain;
  }
  changed_.notify_all();
  worker_.join();
  slotFull_ = false;
}

void FrameVideoExport::deliverFrame(const uint8_t* rgba, int width, int height) {
  pending_ = false;
  if (!encoder_ || !error_.empty()) return;
  if (width != width_ || height != height_) {
    error_ = "the window changed its size during the export";
    return;
  }
  std::unique_lock lock(mutex_);
  // This wait ends even after an encoding failure, because the worker goes on emptying the slot.
  changed_.wait(lock, [this] { return !slotFull_; });
  slot_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  slotFull_ = true;
  lock.unlock();
  changed_.notify_all();
}

bool FrameVideoExport::finish(std::string& pathOrError) {
  if (!encoder_) {
    pathOrError = "no export is running";
    return false;
  }
  stopWorker(true);
  // A size change noted in error_ wins over the worker's error. workerError_ is read without the
  // lock because the thread has been joined.
  if (error_.empty()) error_ = workerError_;
  if (error_.empty()) encoder_->finish(error_);
  // Destroyed before the rename or removal, so that the file is closed by then.
  encoder_.reset();
  std::error_code ec;
  if (error_.empty()) {
    std::filesystem::rename(partial_, final_, ec);
    if (ec) error_ = "cannot name " + final_.string() + ": " + ec.message();
  }
  if (!error_.empty()) {
    std::fprintf(stderr, "video export: %s\n", error_.c_str());
    std::filesystem::remove(partial_, ec);
    pathOrError = error_;
    return false;
  }
  pathOrError = final_.string();
  return true;
}

void FrameVideoExport::cancel() {
  if (!encoder_) return;
  // The worker may be inside addFrame, so it must have ended before the encoder is destroyed.
  stopWorker(false);
  encoder_.reset();  // closes the file
  pending_ = false;
  std::error_code ec;
  std::filesystem::remove(partial_, ec);
}

}  // namespace rf::engine

namespace rf {

namespace {
// Where no exporter is installed (tests, tools): never available.
class NoVideoExport final : public VideoExport {
 public:
  bool available() const override { return false; }
  bool begin(const std::string&, int, std::string& error) override {
    error = "videos cannot be written here";
    return false;
  }
  bool writing() const override { return false; }
  void captureFrame() override {}
  int framesWritten() const override { return 0; }
  bool finish(std::string& pathOrError) override {
    pathOrError = "no export is running";
    return false;
  }
  void cancel() override {}
};
}  // namespace

VideoExport& videoExport() {
  static NoVideoExport none;
  VideoExport* v = engine::installedServices().video;
  return v ? *v : none;
}

}  // namespace rf
