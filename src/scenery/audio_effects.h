#pragma once
// The sound-effect player: wraps the audio source of its object and plays clips of the global
// clip table by number, each at its own fixed loudness.
//
// Clip numbers: 0 landing on the feet, 1-4 fall impacts, 5 the body slam that goes with a fall,
// 6 coin, 7 click, 8 take-off, 9 fall page, 10 success.

#include "platform/audio.h"
#include "platform/scene.h"

namespace rf {

class audioEffects : public Component {
  RF_COMPONENT(audioEffects)
 public:
  audioEffects();

  Ref<AudioSource> thisAudioSource;

  void describe(Fields& f) override;
  void awake() override;

  // The loudness a clip always plays at, whatever the caller asks for.
  static float clipVolume(int clipNumber);

  // `volume` is what the replay recorder stores with the sound; the clip's own loudness is
  // what plays. A number outside the clip table plays nothing.
  void playClip(int clipNumber, float volume);
  void play();
  void stop();
  void pause();
  void setMute(bool newState);
};

}  // namespace rf
