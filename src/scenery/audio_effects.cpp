/*
 * Plays numbered clips through the single audio source that awake finds on the same object.
 * playClip gives that source a new clip and volume, so a later play, stop or pause acts on
 * whichever clip was chosen last. With no source, every operation does nothing.
 */
#include "scenery/audio_effects.h"

#include "state/global_manager.h"

namespace rf {

audioEffects::audioEffects() {
  // Scene bindings carry one argument: a bound playClip plays at the caller's volume 1.
  registerMethod("playClip", [this](int clip) { playClip(clip, 1); });
  registerMethod("play", &audioEffects::play);
  registerMethod("stop", &audioEffects::stop);
  registerMethod("pause", &audioEffects::pause);
  registerMethod("setMute", &audioEffects::setMute);
}

void audioEffects::describe(Fields& f) { RF_FIELDS(f, thisAudioSource); }

void audioEffects::awake() { thisAudioSource = object().getComponent<AudioSource>(); }

float audioEffects::clipVolume(int clipNumber) {
  if (clipNumber == 5 || clipNumber == 8) return 0.7f;
  if (clipNumber == 10) return 0.2f;
  return 1.0f;
}

void audioEffects::playClip(int clipNumber, float /*volume*/) {
  const auto& clips = globalManager::audioEffectClips;
  if (!thisAudioSource || clipNumber < 0 || static_cast<size_t>(clipNumber) >= clips.size()) return;
  // The source is shared, so the volume is set again for each clip: after clip 10 at 0.2, clip 7
  // has to go back to 1.0.
  thisAudioSource->setVolume(clipVolume(clipNumber));
  thisAudioSource->clip = clips[static_cast<size_t>(clipNumber)];
  thisAudioSource->play();
}

void audioEffects::play() {
  if (thisAudioSource) thisAudioSource->play();
}

void audioEffects::stop() {
  if (thisAudioSource) thisAudioSource->stop();
}

void audioEffects::pause() {
  if (thisAudioSource) thisAudioSource->pause();
}

void audioEffects::setMute(bool newState) {
  if (thisAudioSource) thisAudioSource->setMute(newState);
}

}  // namespace rf
