#pragma once
// The video encoder behind the game's exports: WebM with VP8, through the system's libav*
// libraries. A build without them (the browser's) has none: openVideoEncoder then says so.
//
// WebM/VP8 because the format is free of patent licences, every browser and common player shows
// it, and the VP8 encoder in its real-time mode keeps up with the frames we can draw; VP9 packs
// tighter but encodes several times slower, and an animated PNG or GIF of a window-sized picture
// at 50 frames a second would be tens of megabytes for a few seconds.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace rf::engine {

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // One frame of the size the encoder was opened with: RGBA rows, the bottom row first (as GL
  // reads them back) when `bottomUp`, else the top row first.
  virtual bool addFrame(const uint8_t* rgba, bool bottomUp, std::string& error) = 0;
  virtual int frames() const = 0;
  // Drains the encoder and writes the container's index; the file is complete after true.
  virtual bool finish(std::string& error) = 0;
};

// Whether this build can encode at all.
bool haveVideoEncoder();
// The extension of the files it writes, without the dot.
const char* videoExtension();
// A new file at `path`, frames of width x height (each made even, since the picture's colour is
// kept at half resolution; an odd last column or row is left out) at `fps`. nullptr with `error`
// when it cannot be opened.
std::unique_ptr<VideoEncoder> openVideoEncoder(const std::filesystem::path& path, int width,
                                               int height, int fps, std::string& error);

}  // namespace rf::engine
