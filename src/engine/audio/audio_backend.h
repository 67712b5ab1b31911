#pragma once
// What makes AudioSource heard: a sound device (the desktop front end's mixer) or the silent
// backend, which plays nothing but keeps the same state so that headless runs and tests see
// clips start, pause and end as a device would play them.
//
// Channels: start() hands out a channel that stays reserved for its caller until stop(), even
// after a non-looping clip has run out, so a channel never reaches another source's sound.

#include <cstdint>
#include <map>

#include "platform/audio.h"

namespace rf::engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` from its beginning; returns its channel, or -1 when it cannot sound.
  virtual int start(const AudioClip& clip, float volume, bool loop, bool mute) = 0;
  virtual void setVolume(int channel, float volume) = 0;  // 0..1
  virtual void setMute(int channel, bool mute) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void stop(int channel) = 0;  // frees the channel
  // From start() until a non-looping clip has played to its end; a paused clip still counts.
  virtual bool isPlaying(int channel) const = 0;
  // Called by the world once per frame, before any source asks isPlaying(), with the frame's
  // real seconds.
  virtual void advance(float /*realSeconds*/) {}
};

// The backend every source talks to, kept in the installed runtime: the runtime's silent one
// until another is installed (nullptr puts the silent one back). Channels of the previous
// backend are forgotten: their sources read as stopped and never call it again, so it may be
// destroyed right after.
void installAudioBackend(AudioBackend* backend);
AudioBackend& audioBackend();
// Bumped on each install.
uint32_t audioBackendGeneration();

// Plays nothing. Clips end after their length of real time, as on a device, whatever the game's
// time scale; a non-looping clip of length 0 (unknown) ends with the frame it started in.
class SilentAudioBackend final : public AudioBackend {
 public:
  int start(const AudioClip& clip, float volume, bool loop, bool mute) override;
  void setVolume(int, float) override {}
  void setMute(int, bool) override {}
  void pause(int channel) override;
  void resume(int channel) override;
  void stop(int channel) override { channels_.erase(channel); }
  bool isPlaying(int channel) const override;
  void advance(float realSeconds) override;
  size_t channelCount() const { return channels_.size(); }

 private:
  struct Channel {
    float length = 0;
    bool loop = false;
    bool paused = false;
    bool advanced = false;  // at least one frame has passed since the start
    double played = 0;      // real seconds, pauses excluded
  };
  std::map<int, Channel> channels_;
  int next_ = 0;
};

}  // namespace rf::engine
