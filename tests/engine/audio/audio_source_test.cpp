/*
 * Checks AudioSource components from their scene fields down to the calls they make on the audio
 * backend. Tests that care about those calls install a recording backend, load a scene with one
 * speaker, and compare the channels and the log with what was asked of the source. Tests about how
 * long a clip lasts install none and step the world's frames instead. Clips come from a small
 * table written for each test: "coin" lasts 0.5 s and "click" has no length.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_module.h"
#include "engine/core/assets.h"
#include "engine/core/json_fields.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// Keeps every channel it handed out and logs the calls that change what is heard.
class RecordingBackend final : public engine::AudioBackend {
 public:
  // What the source last asked of one channel. The paused and stopped flags default to false, so
  // start() fills in just the first four members.
  struct Channel {
    std::string clip;
    float volume;
    bool loop, mute, paused = false, stopped = false;
  };
  int start(const AudioClip& clip, float volume, bool loop, bool mute) override {
    channels.push_back({clip.name(), volume, loop, mute});
    log.push_back("start " + clip.name());
    // The channel number is the index into the list. Nothing is ever removed, so numbers stay
    // valid and a stopped channel can still be inspected. A wrong number makes at() throw.
    return static_cast<int>(channels.size()) - 1;
  }
  void setVolume(int ch, float v) override { channels.at(ch).volume = v; }
  void setMute(int ch, bool m) override { channels.at(ch).mute = m; }
  void pause(int ch) override { channels.at(ch).paused = true; }
  void resume(int ch) override { channels.at(ch).paused = false; }
  void stop(int ch) override {
    channels.at(ch).stopped = true;
    log.push_back("stop " + channels.at(ch).clip);
  }
  // A clip never ends by itself here, only through stop(), and a paused channel still counts as
  // playing. The source has to keep track of its own pause.
  bool isPlaying(int ch) const override { return !channels.at(ch).stopped; }
  std::vector<Channel> channels;
  std::vector<std::string> log;
};

class AudioTest : public test::WorldFixture {
 protected:
  AudioTest() {
    engine::registerAudioComponents();
    engine::clearAssets();
    writeAsset("sounds/clips.json", R"({"clips": {
      "coin": {"file": "coin.wav", "length": 0.5}, "click": {"file": "click.wav"}}})");
  }
  // The order matters. The world belongs to the base class and outlives backend_, so the scene has
  // to go while its sources can still reach the backend. The backend is then uninstalled before it
  // is destroyed as a member.
  ~AudioTest() override {
    world_.clearScene();
    engine::installAudioBackend(nullptr);
    engine::clearAssets();
  }
  // The extra fields are pasted in right after the type, so a non-empty text must begin with a
  // comma. The reference holds until the scene is replaced or the speaker is destroyed.
  AudioSource& source(const std::string& fields = "") {
    loadSceneText("s", R"({"objects": [{"name": "speaker", "components": [{"type": "AudioSource")" +
                           fields + "}]}]}");
    return *world_.find("speaker")->getComponent<AudioSource>();
  }
  const AudioClip* clip(const char* name) { return findAsset<AudioClip>(name); }
  // Call this before source() when the scene has playOnAwake, because that clip starts while the
  // scene loads and would otherwise miss the recording.
  RecordingBackend& record() {
    engine::installAudioBackend(&backend_);
    return backend_;
  }
  RecordingBackend backend_;  // outlives the scene, which the destructor clears first
};

TEST_F(AudioTest, AudioSourceFieldsAndClipsLoad) {
  const auto fields = engine::Json::parse(R"({"clip": "coin", "volume": 0.5, "mute": true,
                                              "loop": true, "playOnAwake": false})");
  // Dropping the first and last character of the dump strips the outer braces, leaving a plain
  // list of fields to paste into the scene. Writing the component back must then give the same
  // JSON.
  AudioSource& s = source(", " + fields.dump().substr(1, fields.dump().size() - 2));
  engine::PathRefCodec refs;
  EXPECT_EQ(engine::JsonFieldsWriter(refs).write(s), fields);
  EXPECT_EQ(s.clip->length, 0.5f);
  EXPECT_EQ(clip("click")->length, 0);
  EXPECT_EQ(clip("nope"), nullptr);

  EXPECT_EQ(engine::clipPath(*s.clip), assets_.path() / "sounds" / "coin.wav");
  // Once set, this directory replaces the assets' sounds folder when a clip's path is built. The
  // setting is shared by the whole engine, so it is cleared again below for the tests that follow.
  engine::setGeneratedSoundsDir("/tmp/generated");
  EXPECT_EQ(engine::clipPath(*s.clip), "/tmp/generated/coin.wav");
  engine::setGeneratedSoundsDir({});

  struct Case {
    const char* table;
    const char* place;
    ContentErrorKind kind;
  } cases[] = {
      {R"({"clips": {"bad": {"file": "../x.wav"}}})", "/clips/bad/file",
       ContentErrorKind::MissingFile},
      {R"({"clips": {"bad": {"file": "x.wav", "length": -1}}})", "/clips/bad/length",
       ContentErrorKind::OutOfRange},
      {R"({"clips": {"bad": {"file": "x.wav", "length": "long"}}})", "/clips/bad/length",
       ContentErrorKind::WrongType},
      {R"({"clips": {"bad": {"length": 1}}})", "/clips/bad/file", ContentErrorKind::MissingFile}};
  // Each table breaks one field of one clip. Looking up the clip must throw, and the error has to
  // name the file, the place inside it and the kind of fault; a lookup that returns is the
  // failure.
  for (const Case& c : cases) {
    writeAsset("sounds/clips.json", c.table);
    try {
      clip("bad");
      ADD_FAILURE() << c.table;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file, "sounds/clips.json");
      EXPECT_EQ(e.place, c.place);
      EXPECT_EQ(e.kind, c.kind) << e.what();
    }
  }
}

TEST_F(AudioTest, ANewClipReplacesThePlayingOneAndPauseHoldsIt) {
  RecordingBackend& backend = record();
  AudioSource& s = source(R"(, "clip": "coin")");
  s.play();
  // As the game's effect player does it: volume, then clip, then play.
  s.volume = 0.7f;
  s.clip = clip("click");
  s.play();
  // The old channel is stopped before the new one starts, so the two clips never overlap. The new
  // channel starts at 0.7, the volume written before play().
  EXPECT_EQ(backend.log, (std::vector<std::string>{"start coin", "stop coin", "start click"}));
  EXPECT_EQ(backend.channels[1].volume, 0.7f);
  EXPECT_EQ(s.playCount(), 2u);
  EXPECT_TRUE(s.isPlaying());

  s.pause();
  EXPECT_TRUE(backend.channels[1].paused);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  s.unPause();
  EXPECT_FALSE(backend.channels[1].paused);
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_TRUE(backend.channels[1].stopped);
  EXPECT_FALSE(s.isPlaying());
  s.unPause();  // nothing left to resume
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, MuteAndVolumeReachAPlayingClip) {
  RecordingBackend& backend = record();
  AudioSource& s = source(R"(, "clip": "coin", "loop": true, "playOnAwake": true)");
  // The clip started during loading, with no call to play(), so the channel is already there.
  ASSERT_EQ(backend.channels.size(), 1u);
  EXPECT_TRUE(backend.channels[0].loop);
  s.setMute(true);
  EXPECT_TRUE(backend.channels[0].mute);
  s.mute = false;  // a plain field write reaches it with the source's update
  // The field accepts any number, but the backend gets at most 1. Nothing reaches it until the
  // frame below runs.
  s.volume = 3;
  frames(1);
  EXPECT_FALSE(backend.channels[0].mute);
  EXPECT_EQ(backend.channels[0].volume, 1);
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsItsClip) {
  RecordingBackend& backend = record();
  AudioSource& s = source(R"(, "clip": "coin", "playOnAwake": true)");
  Object* speaker = world_.find("speaker");
  // Switching the object off stops the clip at once; no frame runs before the check.
  speaker->setActive(false);
  EXPECT_TRUE(backend.channels[0].stopped);
  s.play();  // a disabled source stays silent
  EXPECT_EQ(backend.channels.size(), 1u);
  speaker->setActive(true);  // playOnAwake starts it again
  ASSERT_EQ(backend.channels.size(), 2u);
  world_.destroy(speaker);
  // Destroying is checked after one frame, unlike switching off.
  frames(1);
  EXPECT_TRUE(backend.channels[1].stopped);
}

TEST_F(AudioTest, SilentClipsEndAfterTheirLengthOfRealTime) {
  AudioSource& s = source();
  world_.clock().setTimeScale(0);  // sound runs on whatever the game's clock does
  // Starts the named clip, lets the given number of frames pass and tells whether it still sounds.
  auto playFor = [&](const char* name, bool loop, int frameCount) {
    s.clip = clip(name);
    s.loop = loop;
    s.play();
    frames(frameCount);
    return s.isPlaying();
  };
  // Half a second is 30 frames of 1/60 s. The clip is checked at 29 and again at 31, staying off
  // the exact end, where rounding of the summed times could tip the result either way.
  EXPECT_TRUE(playFor("coin", false, 29));
  frames(2);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(playFor("click", false, 0));  // length 0: it sounds in its own frame only
  EXPECT_FALSE(playFor("click", false, 1));
  // 120 frames are two seconds, four times the clip's length, so only looping keeps it playing.
  EXPECT_TRUE(playFor("coin", true, 120));

  // Time on pause does not count.
  playFor("coin", false, 20);
  // The clip has sounded for 20 frames. The 60 on pause would end it if they counted; since they
  // don't, 11 more bring it to 31, just past its 30.
  s.pause();
  frames(60);
  s.unPause();
  EXPECT_TRUE(s.isPlaying());
  frames(11);
  EXPECT_FALSE(s.isPlaying());
}

// The world's frame tells the device how much real time passed, once, before any source asks:
// however many sources play and ask, half a second of clip lasts thirty frames of 1/60 s.
TEST_F(AudioTest, EachFrameCountsOnceHoweverManySourcesPlay) {
  loadSceneText("s", R"({"objects": [
    {"name": "a", "components": [{"type": "AudioSource", "clip": "coin"}]},
    {"name": "b", "components": [{"type": "AudioSource", "clip": "coin"}]},
    {"name": "c", "components": [{"type": "AudioSource", "clip": "coin"}]}]})");
  std::vector<AudioSource*> sources;
  for (const char* n : {"a", "b", "c"})
    sources.push_back(world_.find(n)->getComponent<AudioSource>());
  for (AudioSource* s : sources) s->play();
  // If each source moved the time on when it asked, three sources would use up the half second in
  // about 10 frames, and none would still be playing at 29.
  frames(29);
  for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying()) << s->object().name();
  frames(2);
  for (AudioSource* s : sources) EXPECT_FALSE(s->isPlaying()) << s->object().name();
}

}  // namespace
}  // namespace rf
