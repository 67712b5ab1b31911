/*
 * Plays a clip for a component and loads clip definitions by name. play() takes a channel from the
 * current backend, update() then either sends changed volume and mute to it or gives it back once
 * the clip has run out, and disabling or destroying the source releases it. Calls on a held
 * channel first pass holdsChannel(), so a channel outlived by its backend is left alone.
 */
#include <algorithm>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_module.h"
#include "engine/core/assets.h"
#include "engine/core/runtime.h"
#include "engine/render/asset_tables.h"

namespace rf {

namespace {

float clampVolume(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

AudioSource::~AudioSource() { release(); }

void AudioSource::describe(Fields& f) {
  RF_FIELDS(f, clip, volume, mute, loop, playOnAwake);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::update() {
  if (!holdsChannel()) return;
  // A clip that ran out gives its channel back.
  if (!engine::audioBackend().isPlaying(channel_))
    release();
  else
    sync();
}

void AudioSource::onDisable() { release(); }
void AudioSource::onDestroy() { release(); }

// A channel number means something only to the backend that gave it. After another install the
// generations differ, so an old channel 3 can't stop or change channel 3 of the new backend.
bool AudioSource::holdsChannel() const {
  return channel_ >= 0 && backendGeneration_ == engine::audioBackendGeneration();
}

void AudioSource::release() {
  if (holdsChannel()) engine::audioBackend().stop(channel_);
  channel_ = -1;
  paused_ = false;
}

void AudioSource::sync() {
  engine::AudioBackend& b = engine::audioBackend();
  // The raw volume is compared and the clamped one sent: going from 1.5 to 2 sends 1 once more,
  // then nothing until the next change.
  if (volume != sentVolume_) b.setVolume(channel_, clampVolume(volume));
  if (mute != sentMute_) b.setMute(channel_, mute);
  sentVolume_ = volume;
  sentMute_ = mute;
}

void AudioSource::setVolume(float v) {
  volume = v;
  if (holdsChannel()) sync();
}

void AudioSource::setMute(bool m) {
  mute = m;
  if (holdsChannel()) sync();
}

void AudioSource::play() {
  // Returning before release() leaves a sound that is already playing untouched.
  if (!clip || !isActiveAndEnabled()) return;
  release();
  engine::AudioBackend& b = engine::audioBackend();
  // May be -1 when the clip cannot sound; holdsChannel() then reads it as nothing held, though
  // playCount_ still rises.
  channel_ = b.start(*clip, clampVolume(volume), loop, mute);
  backendGeneration_ = engine::audioBackendGeneration();
  sentVolume_ = volume;
  sentMute_ = mute;
  ++playCount_;
}

void AudioSource::stop() { release(); }

void AudioSource::pause() {
  if (!holdsChannel() || paused_) return;
  engine::audioBackend().pause(channel_);
  paused_ = true;
}

void AudioSource::unPause() {
  if (!paused_ || !holdsChannel()) return;
  engine::audioBackend().resume(channel_);
  paused_ = false;
}

bool AudioSource::isPlaying() const {
  // The backend counts a paused clip as playing, so the pause has to be answered here.
  if (!holdsChannel() || paused_) return false;
  return engine::audioBackend().isPlaying(channel_);
}

namespace engine {

namespace {

std::unique_ptr<Asset> resolveClip(std::string_view name) {
  TableEntry e = findTableEntry("sounds/clips.json", "clips", name);
  if (!e.node) return nullptr;
  auto c = std::make_unique<AudioClip>();
  struct Def {
    AudioClip& c;
    void describe(Fields& f) {
      f.field("file", c.file);
      f.field("length", c.length);
    }
  } def{*c};
  readDefinition(e, def);
  if (!isSafeRelativePath(c->file))
    throw ContentError(ContentErrorKind::MissingFile, e.place.file, e.place.pointer + "/file",
                       "expected a file name inside the sounds folder");
  // Written as a negation so that NaN is refused too; `length < 0` would let it through.
  if (!(c->length >= 0))
    throw ContentError(ContentErrorKind::OutOfRange, e.place.file, e.place.pointer + "/length",
                       "expected seconds, 0 or more");
  return c;
}

}  // namespace

void registerAudioComponents() {
  registerComponentType<AudioSource>(ComponentOrigin::Engine);
  registerAssetResolver(AssetKind::AudioClip, resolveClip);
}

void setGeneratedSoundsDir(std::filesystem::path dir) {
  runtime().audio.soundsDir = std::move(dir);
}

std::filesystem::path clipPath(const AudioClip& clip) {
  const std::filesystem::path& dir = runtime().audio.soundsDir;
  return (dir.empty() ? assetsDir() / "sounds" : dir) / clip.file;
}

}  // namespace engine
}  // namespace rf
