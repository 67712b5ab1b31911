#include "engine/audio/mixer/mixer_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/audio_module.h"

namespace rf::engine {

namespace {
constexpr int kFirstChannels = 16;
constexpr int kRate = 44100;
// Small buffers: a click must sound with the touch, not a tenth of a second later.
constexpr int kBufferFrames = 1024;
void SDLCALL fillDevice(void* self, Uint8* stream, int bytes) {
  static_cast<MixerAudioBackend*>(self)->mix(reinterpret_cast<int16_t*>(stream),
                                             static_cast<size_t>(bytes) / sizeof(int16_t));
}

// Holds the audio thread off the voices while the game changes them (SDL's device lock is
// recursive and held around the callback; without a device it does nothing).
class DeviceLock {
 public:
  explicit DeviceLock(uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  uint32_t device_;
};

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::withoutDevice() {
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  b->voices_.resize(kFirstChannels);
  b->sum_.resize(static_cast<size_t>(kBufferFrames) * 2);
  return b;
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "ragflip: no sound (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &fillDevice;
  want.userdata = b.get();
  SDL_AudioSpec have{};
  // No change allowed: SDL converts to whatever the device takes, the mix is always this format.
  b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (b->device_ == 0) {
    std::fprintf(stderr, "ragflip: no sound device (%s); playing silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  b->rate_ = have.freq;
  b->voices_.resize(kFirstChannels);
  b->sum_.resize(static_cast<size_t>(std::max<int>(have.samples, kBufferFrames)) * 2);
  SDL_PauseAudioDevice(b->device_, 0);
  return b;
}

MixerAudioBackend::~MixerAudioBackend() {
  if (!device_) return;
  // Closing waits for the audio thread: nothing reads the voices or the clips afterwards.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::mix(int16_t* out, size_t n) {
  DeviceLock lock(device_);
  if (sum_.size() < n) {  // more than the device said it would ask: silence, not a reallocation
    std::fill(out, out + n, int16_t{0});
    return;
  }
  std::fill(sum_.begin(), sum_.begin() + static_cast<ptrdiff_t>(n), 0);
  const size_t frames = n / 2;  // the output is stereo
  for (Voice& v : voices_) {
    if (!v.playing || v.paused || !v.samples || v.samples->count == 0) continue;
    const Samples& s = *v.samples;
    const size_t length = s.frames();
    const int16_t* data = s.data;
    for (size_t f = 0; f < frames;) {
      if (v.at >= length) {
        if (!v.loop) {
          v.playing = false;
          break;
        }
        v.at = 0;
      }
      const size_t take = std::min(frames - f, length - v.at);
      int32_t* out2 = &sum_[2 * f];
      if (s.channels == 1) {
        for (size_t k = 0; k < take; ++k) {
          const int32_t x = data[v.at + k] * v.volume / kMaxVolume;
          out2[2 * k] += x;
          out2[2 * k + 1] += x;
        }
      } else {
        const int16_t* in2 = data + 2 * v.at;
        for (size_t k = 0; k < 2 * take; ++k) out2[k] += in2[k] * v.volume / kMaxVolume;
      }
      f += take;
      v.at += take;
    }
    // A clip that ended exactly with this buffer is over now, as it would be a sample later.
    if (v.playing && !v.loop && v.at >= length) v.playing = false;
  }
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum_[i], INT16_MIN, INT16_MAX));
}

MixerAudioBackend::Samples::~Samples() {
  if (wav) SDL_FreeWAV(wav);
}

const MixerAudioBackend::Samples* MixerAudioBackend::clipSamples(const AudioClip& clip) {
  const std::string path = clipPath(clip).string();
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second->count == 0 ? nullptr : it->second.get();
  auto samples = std::make_unique<Samples>();
  auto refuse = [&] {
    std::fprintf(stderr, "ragflip: cannot play the clip %s: %s\n", path.c_str(), SDL_GetError());
  };
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
    refuse();
  } else {
    samples->channels = spec.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        static_cast<Uint8>(samples->channels), rate_);
    if (built < 0) {
      refuse();
    } else if (built == 0) {  // already the mix's format (the build's clips): kept as read
      samples->wav = data;
      samples->data = reinterpret_cast<const int16_t*>(data);
      samples->count = length / sizeof(int16_t);
      data = nullptr;
    } else {
      std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
      std::memcpy(buffer.data(), data, length);
      cvt.buf = buffer.data();
      cvt.len = static_cast<int>(length);
      if (SDL_ConvertAudio(&cvt) == 0) {
        samples->converted.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(samples->converted.data(), buffer.data(),
                    samples->converted.size() * sizeof(int16_t));
        samples->data = samples->converted.data();
        samples->count = samples->converted.size();
      } else {
        refuse();
      }
    }
    if (data) SDL_FreeWAV(data);
  }
  const Samples* got = samples->count == 0 ? nullptr : samples.get();
  clips_[path] = std::move(samples);
  return got;
}

int MixerAudioBackend::freeChannel() {
  for (size_t ch = 0; ch < voices_.size(); ++ch)
    if (!channels_.count(static_cast<int>(ch))) return static_cast<int>(ch);
  const size_t before = voices_.size();
  {
    DeviceLock lock(device_);
    voices_.resize(std::max<size_t>(kFirstChannels, before * 2));
  }
  return static_cast<int>(before);
}

void MixerAudioBackend::apply(int channel) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  const float v = it->second.mute ? 0.0f : std::clamp(it->second.volume, 0.0f, 1.0f);
  DeviceLock lock(device_);
  voices_[static_cast<size_t>(channel)].volume = static_cast<int>(std::lround(v * kMaxVolume));
}

int MixerAudioBackend::start(const AudioClip& clip, float volume, bool loop, bool mute) {
  const Samples* samples = clipSamples(clip);
  if (!samples) return -1;
  const int ch = freeChannel();
  channels_[ch] = {volume, mute};
  // The volume is set before the clip starts, so its first samples already have it.
  apply(ch);
  DeviceLock lock(device_);
  Voice& v = voices_[static_cast<size_t>(ch)];
  v.samples = samples;
  v.at = 0;
  v.loop = loop;
  v.paused = false;
  v.playing = true;
  return ch;
}

void MixerAudioBackend::setVolume(int channel, float volume) {
  if (auto it = channels_.find(channel); it != channels_.end()) {
    it->second.volume = volume;
    apply(channel);
  }
}

void MixerAudioBackend::setMute(int channel, bool mute) {
  if (auto it = channels_.find(channel); it != channels_.end()) {
    it->second.mute = mute;
    apply(channel);
  }
}

void MixerAudioBackend::pause(int channel) {
  if (!channels_.count(channel)) return;
  DeviceLock lock(device_);
  voices_[static_cast<size_t>(channel)].paused = true;
}

void MixerAudioBackend::resume(int channel) {
  if (!channels_.count(channel)) return;
  DeviceLock lock(device_);
  voices_[static_cast<size_t>(channel)].paused = false;
}

void MixerAudioBackend::stop(int channel) {
  if (!channels_.erase(channel)) return;
  DeviceLock lock(device_);
  voices_[static_cast<size_t>(channel)] = Voice{};
}

bool MixerAudioBackend::isPlaying(int channel) const {
  // A paused clip counts as playing, as the backend contract asks.
  if (!channels_.count(channel)) return false;
  DeviceLock lock(device_);
  return voices_[static_cast<size_t>(channel)].playing;
}

int MixerAudioBackend::deviceVolume(int channel) const {
  if (channel < 0 || static_cast<size_t>(channel) >= voices_.size()) return 0;
  DeviceLock lock(device_);
  return voices_[static_cast<size_t>(channel)].volume;
}

bool MixerAudioBackend::devicePaused(int channel) const {
  if (channel < 0 || static_cast<size_t>(channel) >= voices_.size()) return false;
  DeviceLock lock(device_);
  return voices_[static_cast<size_t>(channel)].paused;
}

}  // namespace rf::engine
