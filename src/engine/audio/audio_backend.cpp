/*
 * Picks the sound backend in use and runs the silent one, where start() reserves a channel,
 * advance() adds the frame's time to it and isPlaying() tells from that time whether the clip has
 * ended.
 */
#include "engine/audio/audio_backend.h"

#include <climits>

#include "engine/core/runtime.h"

namespace rf::engine {

void installAudioBackend(AudioBackend* backend) {
  Runtime::Audio& a = runtime().audio;
  a.backend = backend;
  ++a.generation;
}

AudioBackend& audioBackend() {
  Runtime::Audio& a = runtime().audio;
  return a.backend ? *a.backend : *a.silent;
}
uint32_t audioBackendGeneration() { return runtime().audio.generation; }

int SilentAudioBackend::start(const AudioClip& clip, float, bool loop, bool) {
  while (channels_.count(next_)) next_ = next_ == INT_MAX ? 0 : next_ + 1;
  const int ch = next_;
  // Wraps to 0 because sources take a negative channel for none.
  next_ = next_ == INT_MAX ? 0 : next_ + 1;
  channels_[ch] = Channel{clip.length, loop};
  return ch;
}

void SilentAudioBackend::pause(int channel) {
  if (auto it = channels_.find(channel); it != channels_.end()) it->second.paused = true;
}

void SilentAudioBackend::resume(int channel) {
  if (auto it = channels_.find(channel); it != channels_.end()) it->second.paused = false;
}

bool SilentAudioBackend::isPlaying(int channel) const {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return false;
  const Channel& c = it->second;
  // A clip of length 0 fails 0 < 0 at once, so `advanced` keeps it playing until the first
  // advance(). One of length 1 advanced twice by 0.6 stands at 1.2 and has ended.
  return c.loop || !c.advanced || c.played < c.length;
}

void SilentAudioBackend::advance(float realSeconds) {
  for (auto& [ch, c] : channels_) {
    if (c.paused) continue;
    c.advanced = true;
    c.played += realSeconds;
  }
}

}  // namespace rf::engine
