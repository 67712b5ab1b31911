#include "engine/audio/mixer/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/audio_module.h"

namespace rf::engine {

namespace {
constexpr int kFirstChannels = 16;
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "ragflip: no sound (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  // Small buffers: a click must sound with the touch, not a tenth of a second later.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "ragflip: no sound device (%s); playing silently\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
  b->allocated_ = Mix_AllocateChannels(kFirstChannels);
  return b;
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& [path, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::chunk(const AudioClip& clip) {
  const std::string path = clipPath(clip).string();
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) {
    const std::string error = Mix_GetError();
    // The page carries its clips compressed: NAME.ogg where the desktop plays NAME.wav.
    std::filesystem::path ogg = path;
    ogg.replace_extension(".ogg");
    std::error_code ec;
    if (std::filesystem::exists(ogg, ec)) c = Mix_LoadWAV(ogg.string().c_str());
    if (!c)
      std::fprintf(stderr, "ragflip: cannot play the clip %s: %s\n", path.c_str(), error.c_str());
  }
  return chunks_[path] = c;
}

int MixerAudioBackend::freeChannel() {
  for (int ch = 0; ch < allocated_; ++ch)
    if (!channels_.count(ch)) return ch;
  allocated_ = Mix_AllocateChannels(std::max(kFirstChannels, allocated_ * 2));
  for (int ch = 0; ch < allocated_; ++ch)
    if (!channels_.count(ch)) return ch;
  return -1;
}

void MixerAudioBackend::apply(int channel) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  const float v = it->second.mute ? 0.0f : std::clamp(it->second.volume, 0.0f, 1.0f);
  Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

int MixerAudioBackend::start(const AudioClip& clip, float volume, bool loop, bool mute) {
  Mix_Chunk* c = chunk(clip);
  if (!c) return -1;
  const int ch = freeChannel();
  if (ch < 0) return -1;
  channels_[ch] = {volume, mute};
  // The volume is set before the clip starts, so its first samples already have it.
  apply(ch);
  if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) {
    channels_.erase(ch);
    return -1;
  }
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
  if (channels_.count(channel)) Mix_Pause(channel);
}

void MixerAudioBackend::resume(int channel) {
  if (channels_.count(channel)) Mix_Resume(channel);
}

void MixerAudioBackend::stop(int channel) {
  if (channels_.erase(channel)) Mix_HaltChannel(channel);
}

bool MixerAudioBackend::isPlaying(int channel) const {
  // Mix_Playing counts a paused channel as playing, as the backend contract asks.
  return channels_.count(channel) && Mix_Playing(channel);
}

}  // namespace rf::engine
