#pragma once
// Reads a video file back through libav, for the export's tests and figures: its container, its
// codec, its size and every frame decoded (a file that does not decode to the end is not whole).

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace rf::test {

struct DecodedVideo {
  bool ok = false;
  std::string error;
  std::string container;  // the demuxer's names, e.g. "matroska,webm"
  std::string codec;      // e.g. "vp8"
  int width = 0, height = 0;
  int frames = 0;
  // The frame `keepFrame` as RGB rows, top row first (empty when it was not reached).
  std::vector<uint8_t> kept;
};

inline DecodedVideo decodeVideo(const std::string& path, int keepFrame = -1) {
  DecodedVideo v;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    v.error = "cannot open";
    return v;
  }
  AVCodecContext* codec = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* scale = nullptr;
  int stream = -1;
  const auto take = [&] {
    while (avcodec_receive_frame(codec, frame) >= 0) {
      if (v.frames == keepFrame) {
        scale = sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        v.kept.resize(static_cast<size_t>(frame->width) * frame->height * 3);
        uint8_t* planes[1] = {v.kept.data()};
        const int strides[1] = {frame->width * 3};
        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
      }
      ++v.frames;
    }
  };
  do {
    if (avformat_find_stream_info(format, nullptr) < 0) {
      v.error = "no stream info";
      break;
    }
    v.container = format->iformat->name;
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
      v.error = "no video stream";
      break;
    }
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
      v.error = "no decoder";
      break;
    }
    v.codec = decoder->name;
    v.width = codec->width;
    v.height = codec->height;
    bool failed = false;
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(codec, packet) < 0) failed = true;
      av_packet_unref(packet);
      if (failed) break;
      take();
    }
    if (failed) {
      v.error = "a packet does not decode";
      break;
    }
    avcodec_send_packet(codec, nullptr);
    take();
    v.ok = true;
  } while (false);
  sws_freeContext(scale);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return v;
}

}  // namespace rf::test
