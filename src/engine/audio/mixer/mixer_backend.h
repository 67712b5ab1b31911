#pragma once
// Sound through SDL2_mixer: each audio source that plays holds one mixer channel of its own, so
// volume, mute, pause and stop reach exactly its clip. Clips are decoded once, on first play, from
// the folder the build synthesized them into (engine/audio/audio_module.h clipPath).
//
// Channel ids are mixer channel numbers. A channel stays reserved from start() to stop(), even
// after a non-looping clip ran out, because the mixer would otherwise hand a finished channel to
// the next clip and a late stop() from the first source would cut the second one off. When every
// channel is reserved the mixer gets more.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace rf::engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Opens the sound device; nullptr (with a message) when there is none, so the game plays on
  // with the silent backend.
  static std::unique_ptr<MixerAudioBackend> open();
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;

  int start(const AudioClip& clip, float volume, bool loop, bool mute) override;
  void setVolume(int channel, float volume) override;
  void setMute(int channel, bool mute) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void stop(int channel) override;
  bool isPlaying(int channel) const override;

  size_t reservedChannels() const { return channels_.size(); }

 private:
  MixerAudioBackend() = default;
  Mix_Chunk* chunk(const AudioClip& clip);
  void apply(int channel);
  int freeChannel();

  struct Channel {
    float volume = 1;
    bool mute = false;
  };
  std::map<int, Channel> channels_;           // reserved channels
  std::map<std::string, Mix_Chunk*> chunks_;  // by file path; nullptr: could not be read
  int allocated_ = 0;
};

}  // namespace rf::engine
