/*
 * Encodes RGBA pictures as VP8 in a WebM file through libav* functions looked up at run time. av()
 * loads the libraries once and records the first thing missing; openVideoEncoder checks that
 * record before it builds an encoder, so the encoder's own calls can use the pointers unchecked.
 * Each picture is converted to YUV, sent to the codec, and the packets that come out are written
 * to the container; finish drains the codec with a null frame and then ends the file. Builds
 * without the libraries get versions that report no encoder.
 */
#include "engine/video/video_encoder.h"

#if defined(RAGFLIP_LIBAV)
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <dlfcn.h>
#endif

namespace rf::engine {

#if defined(RAGFLIP_LIBAV)

namespace {

// The libraries are opened at the first export, not linked: linked, they and the hundred
// libraries they pull in (every codec of the system) are loaded and bound before main, some
// 20 ms and 20 MB of every start, for a feature most runs never use. The headers give the
// types and each library's major version, so the names opened are the ones built against.
#define RF_AV_FUNCTIONS(X)                    \
  X(avutil, av_strerror)                      \
  X(avutil, av_log_set_level)                 \
  X(avutil, av_opt_set)                       \
  X(avutil, av_opt_set_int)                   \
  X(avutil, av_frame_alloc)                   \
  X(avutil, av_frame_free)                    \
  X(avutil, av_frame_get_buffer)              \
  X(avutil, av_frame_make_writable)           \
  X(avcodec, avcodec_find_encoder)            \
  X(avcodec, avcodec_find_encoder_by_name)    \
  X(avcodec, avcodec_alloc_context3)          \
  X(avcodec, avcodec_free_context)            \
  X(avcodec, avcodec_open2)                   \
  X(avcodec, avcodec_parameters_from_context) \
  X(avcodec, avcodec_send_frame)              \
  X(avcodec, avcodec_receive_packet)          \
  X(avcodec, av_packet_alloc)                 \
  X(avcodec, av_packet_free)                  \
  X(avcodec, av_packet_rescale_ts)            \
  X(avformat, avformat_alloc_output_context2) \
  X(avformat, avformat_free_context)          \
  X(avformat, avformat_new_stream)            \
  X(avformat, avformat_write_header)          \
  X(avformat, av_interleaved_write_frame)     \
  X(avformat, av_write_trailer)               \
  X(avformat, avio_open)                      \
  X(avformat, avio_closep)                    \
  X(swscale, sws_getContext)                  \
  X(swscale, sws_scale)                       \
  X(swscale, sws_freeContext)

// One pointer per function in the list, typed from the header's declaration. The :: is needed
// because the member has the same name as the function it points to.
struct AvLibrary {
#define RF_AV_POINTER(lib, name) decltype(&::name) name = nullptr;
  RF_AV_FUNCTIONS(RF_AV_POINTER)
#undef RF_AV_POINTER
  std::string missing;  // empty when every function was found
};

// Opened once, by the first caller, and kept for the rest of the run (the libraries are never
// closed: their threads and codec tables may outlive any one encoder).
const AvLibrary& av() {
  static const AvLibrary library = [] {
    AvLibrary a;
    struct Handle {
      const char* soname;
      void* handle;
    };
    Handle avutil{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), nullptr};
    Handle avcodec{"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), nullptr};
    Handle avformat{"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), nullptr};
    Handle swscale{"libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), nullptr};
    for (Handle* h : {&avutil, &avcodec, &avformat, &swscale}) {
      // RTLD_NOW resolves a library's symbols here, so an unresolvable one shows up as a failed
      // open and not in the middle of an export.
      h->handle = dlopen(h->soname, RTLD_NOW | RTLD_LOCAL);
      if (!h->handle && a.missing.empty()) a.missing = std::string("no ") + h->soname;
    }
    // The lookups below need all four handles, so one library that did not open ends the work
    // here, with the function pointers still null.
    if (!a.missing.empty()) return a;
#define RF_AV_LOOKUP(lib, name)                                          \
  a.name = reinterpret_cast<decltype(a.name)>(dlsym(lib.handle, #name)); \
  if (!a.name && a.missing.empty()) a.missing = std::string(lib.soname) + " has no " #name;
    RF_AV_FUNCTIONS(RF_AV_LOOKUP)
#undef RF_AV_LOOKUP
    return a;
  }();
  return library;
}

// Calls through the table itself, so it may be used only once the libraries are known to be
// loaded.
std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av().av_strerror(code, text, sizeof text);
  return text;
}

class WebmEncoder final : public VideoEncoder {
 public:
  // Also cleans up after an open() that failed halfway: members not yet reached are null, which
  // the free functions accept. The output is closed first because its handle, pb, is kept inside
  // format_; after a finished export pb is already null and the close is skipped.
  ~WebmEncoder() override {
    if (format_ && format_->pb) av().avio_closep(&format_->pb);
    av().avformat_free_context(format_);
    av().avcodec_free_context(&codec_);
    av().av_frame_free(&frame_);
    av().av_packet_free(&packet_);
    av().sws_freeContext(scale_);
  }

  // Sets up codec, stream, file and conversion in that order, each step relying on the ones
  // before. On false the object is of no further use, and its destructor releases what was made.
  bool open(const std::filesystem::path& path, int width, int height, int fps, std::string& error) {
    // The libraries' notes (the encoder's version line) stay out of the game's output.
    av().av_log_set_level(AV_LOG_ERROR);
    sourceWidth_ = width;
    sourceHeight_ = height;
    // Clearing the lowest bit rounds down to even: 641 x 361 becomes 640 x 360. The source size is
    // kept as well, because the incoming rows still have their full length.
    width_ = width & ~1;
    height_ = height & ~1;
    if (width_ < 2 || height_ < 2 || fps < 1) return fail(error, "no picture to encode");
    const AVCodec* vp8 = av().avcodec_find_encoder_by_name("libvpx");
    if (!vp8) vp8 = av().avcodec_find_encoder(AV_CODEC_ID_VP8);
    if (!vp8) return fail(error, "this system's libavcodec has no VP8 encoder");
    const std::string file = path.string();
    // The format is named outright because the caller's path may end in something else, such as
    // ".part", from which it could not be told.
    int r = av().avformat_alloc_output_context2(&format_, nullptr, "webm", file.c_str());
    if (r < 0 || !format_) return fail(error, "no WebM writer: " + avError(r));
    codec_ = av().avcodec_alloc_context3(vp8);
    codec_->width = width_;
    codec_->height = height_;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a frame's number serves as its timestamp: at 50 fps, frame 25 is
    // shown at 0.5 s.
    codec_->time_base = AVRational{1, fps};
    codec_->framerate = AVRational{fps, 1};
    // At most two seconds between key frames (100 frames at 50 fps), which bounds how far a player
    // must decode after a seek.
    codec_->gop_size = fps * 2;
    // Constant quality with a ceiling: a replay is short, and sharp edges of the interface-free
    // picture matter more than size. Real-time mode: an export of a few seconds takes seconds.
    codec_->bit_rate = 8'000'000;
    codec_->qmin = 4;
    codec_->qmax = 40;
    codec_->thread_count = 2;
    // Some containers keep the codec's setup data in their header and not in the frames. The flag
    // counts only when set before avcodec_open2.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // These are private options of libvpx. Their results are not looked at, so a different VP8
    // encoder that lacks one still opens.
    av().av_opt_set(codec_->priv_data, "deadline", "realtime", 0);
    av().av_opt_set_int(codec_->priv_data, "cpu-used", 8, 0);
    av().av_opt_set_int(codec_->priv_data, "crf", 10, 0);
    if ((r = av().avcodec_open2(codec_, vp8, nullptr)) < 0)
      return fail(error, "the VP8 encoder did not open: " + avError(r));
    stream_ = av().avformat_new_stream(format_, nullptr);
    if (!stream_) return fail(error, "no stream");
    stream_->time_base = codec_->time_base;
    // Copied after the codec is opened, since opening may fill in setup data that the header
    // needs.
    av().avcodec_parameters_from_context(stream_->codecpar, codec_);
    if ((r = av().avio_open(&format_->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
      return fail(error, "cannot write " + file + ": " + avError(r));
    if ((r = av().avformat_write_header(format_, nullptr)) < 0)
      return fail(error, "cannot write the WebM header: " + avError(r));
    frame_ = av().av_frame_alloc();
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width_;
    frame_->height = height_;
    if (av().av_frame_get_buffer(frame_, 0) < 0) return fail(error, "out of memory");
    packet_ = av().av_packet_alloc();
    // Both sizes are the same, so this converts the colours and does not scale.
    scale_ = av().sws_getContext(width_, height_, AV_PIX_FMT_RGBA, width_, height_,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale_) return fail(error, "no colour conversion");
    return true;
  }

  bool addFrame(const uint8_t* rgba, bool bottomUp, std::string& error) override {
    // The codec may still hold a reference to the buffer of the last frame; this gives frame_ a
    // buffer of its own where needed, so that the new picture does not overwrite one still in use.
    if (av().av_frame_make_writable(frame_) < 0) return fail(error, "out of memory");
    const int rowBytes = sourceWidth_ * 4;
    // Rows bottom first are read from the last one up: a negative stride turns the picture.
    const uint8_t* first =
        bottomUp ? rgba + static_cast<ptrdiff_t>(sourceHeight_ - 1) * rowBytes : rgba;
    const int stride = bottomUp ? -rowBytes : rowBytes;
    const uint8_t* planes[1] = {first};
    const int strides[1] = {stride};
    // Reads width_ pixels from each of height_ rows. For a source 361 rows high and bottom up, it
    // starts at row 360 and stops at row 1, so the bottom row of the picture is the one left out.
    av().sws_scale(scale_, planes, strides, 0, height_, frame_->data, frame_->linesize);
    // The count goes up only after a successful send, so timestamps run 0, 1, 2 without gaps.
    frame_->pts = frames_;
    if (!send(frame_, error)) return false;
    ++frames_;
    return true;
  }

  int frames() const override { return frames_; }

  bool finish(std::string& error) override {
    // A null frame tells the codec that no more will come, and send then writes out the packets it
    // held back. They must be in the file before the trailer. No frame can be added after this.
    if (!send(nullptr, error)) return false;
    const int r = av().av_write_trailer(format_);
    if (r < 0) return fail(error, "cannot end the WebM file: " + avError(r));
    // avio_closep also sets pb to null, which keeps the destructor from closing it again. The
    // close is checked because buffered data may fail to be written only now.
    if ((av().avio_closep(&format_->pb)) < 0) return fail(error, "cannot close the file");
    return true;
  }

 private:
  static bool fail(std::string& error, std::string what) {
    error = std::move(what);
    return false;
  }

  // Hands over one frame, or null to drain, and writes whatever packets are ready. There may be
  // none or several for one frame.
  bool send(AVFrame* frame, std::string& error) {
    int r = av().avcodec_send_frame(codec_, frame);
    if (r < 0) return fail(error, "the encoder refused a frame: " + avError(r));
    while ((r = av().avcodec_receive_packet(codec_, packet_)) >= 0) {
      // The muxer may have changed the stream's time base when the header was written. With a base
      // of 1/1000, frame 3 at 50 fps goes from 3 to 60.
      av().av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // Takes over the packet's data and leaves packet_ blank, so it can be filled again without
      // an unref.
      r = av().av_interleaved_write_frame(format_, packet_);
      if (r < 0) return fail(error, "cannot write the video: " + avError(r));
    }
    // EAGAIN means the codec wants another frame, EOF that the drain is complete; both are normal
    // ends of the loop.
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
      return fail(error, "the encoder failed: " + avError(r));
    return true;
  }

  int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
  int frames_ = 0;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  // Belongs to format_ and is freed with it, so the destructor does not free it separately.
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
};

}  // namespace

// The first call loads the libraries, so it can take noticeably longer than later ones.
bool haveVideoEncoder() { return av().missing.empty(); }

std::unique_ptr<VideoEncoder> openVideoEncoder(const std::filesystem::path& path, int width,
                                               int height, int fps, std::string& error) {
  if (!av().missing.empty()) {
    error = "cannot encode videos: " + av().missing;
    return nullptr;
  }
  auto e = std::make_unique<WebmEncoder>();
  // A failed open has already set the error; e is destroyed on return, which closes the file if it
  // was opened.
  if (!e->open(path, width, height, fps, error)) return nullptr;
  return e;
}

#else

bool haveVideoEncoder() { return false; }

std::unique_ptr<VideoEncoder> openVideoEncoder(const std::filesystem::path&, int, int, int,
                                               std::string& error) {
  error = "this build writes no videos";
  return nullptr;
}

#endif

// Outside the #if, so both kinds of build have it. It must match the container that open() asks
// for.
const char* videoExtension() { return "webm"; }

}  // namespace rf::engine
