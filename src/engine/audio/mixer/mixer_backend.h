#pragma once
// Sound through SDL's audio device, mixed here: each audio source that plays holds one channel of
// its own, so volume, mute, pause and stop reach exactly its clip. Clips are decoded once, on
// first play, from the folder the build synthesized them into (engine/audio/audio_module.h
// clipPath), and converted to the device's rate then; a mono clip stays mono (both sides are
// fed from it while mixing). A long clip already in the mix's format (the menu's 38 s of music)
// is not read whole: each channel playing it reads it from its file a buffer at a time, so
// the start does not wait for its 3.3 MB nor does the process keep them.
//
// The mixing is our own rather than a mixing library's: the game plays short WAV clips on
// channels with a volume each, and the library the desktop has for it brings some twenty more
// libraries (MIDI, tracker, codec and desktop ones) that every start of the program loads and
// binds: 3.5 ms and 4 MB before the first line of the game runs.
//
// Channel ids are numbers of the mixer's channels. A channel stays reserved from start() to
// stop(), even after a non-looping clip ran out, so a finished channel is never handed to the
// next clip and a late stop() from the first source cannot cut the second one off. When every
// channel is reserved the mixer gets more.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace rf::engine {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Opens the sound device; nullptr (with a message) when there is none, so the game plays on
  // with the silent backend.
  static std::unique_ptr<MixerAudioBackend> open();
  // A mixer without a device, at 44100 frames a second: nothing plays by itself, mix() gives
  // what a device would be sent (for the tests).
  // Clips of more bytes than `streamAbove` are read as they play.
  static std::unique_ptr<MixerAudioBackend> withoutDevice(size_t streamAbove = kStreamAbove);
  static constexpr size_t kStreamAbove = 1u << 20;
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
  // What the device plays a channel with: its volume in 0..kMaxVolume (0 while muted), and
  // whether it is held paused.
  static constexpr int kMaxVolume = 128;
  int deviceVolume(int channel) const;
  bool devicePaused(int channel) const;
  // The next `count` samples of the mix (interleaved stereo, signed 16 bits), as the device's
  // callback takes them: every playing channel at its volume, summed and clipped; a clip that
  // runs out stops there or, looping, starts again.
  void mix(int16_t* out, size_t count);

 private:
  MixerAudioBackend() = default;
  // Signed 16-bit samples at the device's rate, one channel or two interleaved; empty when the
  // file could not be read.
  struct Samples {
    Samples() = default;
    Samples(const Samples&) = delete;
    Samples& operator=(const Samples&) = delete;
    ~Samples();
    const int16_t* data = nullptr;  // `count` samples
    size_t count = 0;
    int channels = 1;
    // Where `data` lies: the file's own buffer when it already was the mix's format (kept, not
    // copied), else what it was converted into; or, for a clip read as it plays (data null),
    // the file and where its samples start in it.
    uint8_t* wav = nullptr;
    std::vector<int16_t> converted;
    std::string file;
    long offset = 0;
    size_t frames() const { return count / static_cast<size_t>(channels); }
  };
  const Samples* clipSamples(const AudioClip& clip);
  static bool compressedTwin(const std::string& path, int rate, Samples& out);
  static bool streamLayout(const std::string& path, int rate, size_t above, Samples& s);
  void apply(int channel);
  int freeChannel();

  // What the audio thread reads: changed only while the device is locked.
  struct Voice {
    const Samples* samples = nullptr;
    size_t at = 0;  // next frame
    bool loop = false, paused = false, playing = false;
    int volume = kMaxVolume;
    // A clip read as it plays: its file, and the frames from `first` read into `buffer`.
    std::FILE* file = nullptr;
    std::vector<int16_t> buffer;
    size_t first = 0, held = 0;
  };
  // The frames of `v` from v.at on, at most `want`: how many there are at `src` (0 at the end).
  static size_t framesAt(Voice& v, size_t want, const int16_t*& src);
  static void release(Voice& v);
  uint32_t device_ = 0;  // SDL's device id
  int rate_ = 44100;
  size_t streamAbove_ = kStreamAbove;
  std::vector<Voice> voices_;
  std::vector<int32_t> sum_;  // the callback's scratch, sized before the device starts

  struct Channel {
    float volume = 1;
    bool mute = false;
  };
  std::map<int, Channel> channels_;                        // reserved channels
  std::map<std::string, std::unique_ptr<Samples>> clips_;  // by file path
};

}  // namespace rf::engine
