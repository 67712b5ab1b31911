#pragma once
// Sound: clips and the sources that play them. One source plays one clip at a time; starting
// another replaces it. The headless backend keeps the same state and plays nothing.

#include <string>

#include "platform/scene.h"

namespace rf {

// A sound clip, listed in assets/sounds/clips.json; its WAV is made by our own synthesis tool
// at build time into the generated sounds folder.
class AudioClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::AudioClip;
  AssetKind kind() const override { return kKind; }
  std::string file;     // below the generated sounds folder
  float length = 0;     // seconds (0 when unknown)
};

class AudioSource : public Component {
  RF_COMPONENT(AudioSource)
 public:
  ~AudioSource() override;
  void describe(Fields& f) override;
  void onEnable() override;  // playOnAwake starts the clip each time the source is enabled
  void update() override;    // hands changed volume and mute fields to the sound device
  void onDisable() override;
  void onDestroy() override;

  const AudioClip* clip = nullptr;
  float volume = 1;  // 0..1
  bool mute = false;
  bool loop = false;
  bool playOnAwake = false;

  // Set the field and reach a playing clip at once; a plain write of the field reaches it at the
  // source's next update.
  void setVolume(float v);
  void setMute(bool m);

  // Starts the clip from its beginning, replacing whatever this source was playing; nothing
  // when there is no clip or the source is disabled. volume, mute and loop are taken now.
  void play();
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // How many times play() has started the clip; lets tests and the dump see what sounded.
  uint32_t playCount() const { return playCount_; }

 private:
  bool holdsChannel() const;
  void release();
  void sync();

  bool paused_ = false;
  uint32_t playCount_ = 0;
  int channel_ = -1;  // backend channel while playing
  uint32_t backendGeneration_ = 0;  // of the backend that handed out channel_
  float sentVolume_ = 1;
  bool sentMute_ = false;
};

}  // namespace rf
