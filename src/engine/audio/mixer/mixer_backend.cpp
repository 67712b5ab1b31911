#include "engine/audio/mixer/mixer_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/audio_module.h"
#include "engine/audio/mixer/ogg_decode.h"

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

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::withoutDevice(size_t streamAbove) {
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  b->streamAbove_ = streamAbove;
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
  if (device_) {
    // Closing waits for the audio thread: nothing reads the voices or the clips afterwards.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  for (Voice& v : voices_) release(v);
}

void MixerAudioBackend::release(Voice& v) {
  if (v.file) std::fclose(v.file);
  v = Voice{};
}

size_t MixerAudioBackend::framesAt(Voice& v, size_t want, const int16_t*& src) {
  const Samples& s = *v.samples;
  const size_t channels = static_cast<size_t>(s.channels);
  if (s.data) {
    src = s.data + v.at * channels;
    return std::min(want, s.frames() - v.at);
  }
  if (v.at < v.first || v.at >= v.first + v.held) {  // read the buffer from v.at on
    v.held = 0;
    v.first = v.at;
    const long at = s.offset + static_cast<long>(v.at * channels * sizeof(int16_t));
    if (!v.file || std::fseek(v.file, at, SEEK_SET) != 0) return 0;
    const size_t room = std::min(v.buffer.size() / channels, s.frames() - v.at);
    v.held = std::fread(v.buffer.data(), sizeof(int16_t) * channels, room, v.file);
  }
  src = v.buffer.data() + (v.at - v.first) * channels;
  return std::min(want, v.first + v.held - v.at);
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
    for (size_t f = 0; f < frames;) {
      if (v.at >= length) {
        if (!v.loop) {
          v.playing = false;
          break;
        }
        v.at = 0;
      }
      const int16_t* in = nullptr;
      const size_t take = framesAt(v, frames - f, in);
      if (take == 0) {  // the file could not be read on
        v.playing = false;
        break;
      }
      int32_t* out2 = &sum_[2 * f];
      if (s.channels == 1) {
        for (size_t k = 0; k < take; ++k) {
          const int32_t x = in[k] * v.volume / kMaxVolume;
          out2[2 * k] += x;
          out2[2 * k + 1] += x;
        }
      } else {
        for (size_t k = 0; k < 2 * take; ++k) out2[k] += in[k] * v.volume / kMaxVolume;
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

namespace {

uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// A WAV file of 16-bit PCM at `rate`, one or two channels, with more than `above` bytes of
// samples: `s` then names the file and where they start. False for anything else (read whole).
bool MixerAudioBackend::streamLayout(const std::string& path, int rate, size_t above, Samples& s) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[12];
  bool found = false;
  int channels = 0;
  bool pcm = false;
  if (std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
      std::memcmp(head + 8, "WAVE", 4) == 0) {
    unsigned char chunk[8];
    long at = 12;
    while (!found && std::fread(chunk, 1, 8, f) == 8) {
      const uint32_t size = le32(chunk + 4);
      at += 8;
      if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
        unsigned char fmt[16];
        if (std::fread(fmt, 1, 16, f) != 16) break;
        channels = le16(fmt + 2);
        pcm = le16(fmt) == 1 && le32(fmt + 4) == static_cast<uint32_t>(rate) &&
              le16(fmt + 14) == 16 && (channels == 1 || channels == 2);
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        found = pcm && size > above && size / sizeof(int16_t) >= static_cast<size_t>(channels);
        if (found) {
          s.file = path;
          s.offset = at;
          s.channels = channels;
          s.count = size / sizeof(int16_t);
        }
        break;
      }
      at += static_cast<long>(size + (size & 1));  // chunks are padded to even sizes
      if (std::fseek(f, at, SEEK_SET) != 0) break;
    }
  }
  std::fclose(f);
  return found;
}

MixerAudioBackend::Samples::~Samples() {
  if (wav) SDL_FreeWAV(wav);
}

namespace {

// Converts `length` bytes of samples, `cvt` built for their format, into `out`.
bool convertSamples(SDL_AudioCVT& cvt, const void* data, size_t length, std::vector<int16_t>& out) {
  std::vector<Uint8> buffer(length * static_cast<size_t>(cvt.len_mult));
  std::memcpy(buffer.data(), data, length);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(length);
  if (SDL_ConvertAudio(&cvt) != 0) return false;
  out.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
  std::memcpy(out.data(), buffer.data(), out.size() * sizeof(int16_t));
  return true;
}

}  // namespace

// The page carries its clips compressed: NAME.ogg beside where the desktop has NAME.wav. Decoded
// whole and brought to the mix's rate; a mono clip stays mono.
bool MixerAudioBackend::compressedTwin(const std::string& path, int rate, Samples& out) {
  std::string ogg = path;
  if (const size_t dot = ogg.rfind('.'); dot != std::string::npos) ogg.resize(dot);
  ogg += ".ogg";
  DecodedClip clip;
  if (!decodeOgg(ogg, clip)) return false;
  out.channels = clip.channels == 1 ? 1 : 2;
  SDL_AudioCVT cvt;
  const int built =
      SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.rate,
                        AUDIO_S16SYS, static_cast<Uint8>(out.channels), rate);
  if (built < 0) return false;
  if (built == 0)
    out.converted = std::move(clip.samples);
  else if (!convertSamples(cvt, clip.samples.data(), clip.samples.size() * sizeof(int16_t),
                           out.converted))
    return false;
  out.data = out.converted.data();
  out.count = out.converted.size();
  return out.count > 0;
}

const MixerAudioBackend::Samples* MixerAudioBackend::clipSamples(const AudioClip& clip) {
  const std::string path = clipPath(clip).string();
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second->count == 0 ? nullptr : it->second.get();
  auto samples = std::make_unique<Samples>();
  auto refuse = [&] {
    std::fprintf(stderr, "ragflip: cannot play the clip %s: %s\n", path.c_str(), SDL_GetError());
  };
  if (streamLayout(path, rate_, streamAbove_, *samples)) {
    const Samples* got = samples.get();
    clips_[path] = std::move(samples);
    return got;
  }
  SDL_AudioSpec wavFormat{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &wavFormat, &data, &length)) {
    if (!compressedTwin(path, rate_, *samples)) refuse();
  } else {
    samples->channels = wavFormat.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                        AUDIO_S16SYS, static_cast<Uint8>(samples->channels), rate_);
    if (built < 0) {
      refuse();
    } else if (built == 0) {  // already the mix's format (the build's clips): kept as read
      samples->wav = data;
      samples->data = reinterpret_cast<const int16_t*>(data);
      samples->count = length / sizeof(int16_t);
      data = nullptr;
    } else if (!convertSamples(cvt, data, length, samples->converted)) {
      refuse();
    } else {
      samples->data = samples->converted.data();
      samples->count = samples->converted.size();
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
  std::FILE* file = nullptr;
  std::vector<int16_t> buffer;
  if (!samples->data) {  // read as it plays: a file and a buffer of its own, made here
    file = std::fopen(samples->file.c_str(), "rb");
    // Unbuffered: the voice's buffer is the only one, and the audio thread allocates nothing.
    if (file) std::setvbuf(file, nullptr, _IONBF, 0);
    if (!file) {
      std::fprintf(stderr, "ragflip: cannot play the clip %s\n", samples->file.c_str());
      channels_.erase(ch);
      return -1;
    }
    buffer.resize(static_cast<size_t>(kBufferFrames) * 4 * static_cast<size_t>(samples->channels));
  }
  apply(ch);
  DeviceLock lock(device_);
  Voice& v = voices_[static_cast<size_t>(ch)];
  const int kept = v.volume;  // as apply() set it
  release(v);
  v.volume = kept;
  v.samples = samples;
  v.file = file;
  v.buffer = std::move(buffer);
  v.loop = loop;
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
  release(voices_[static_cast<size_t>(channel)]);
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
