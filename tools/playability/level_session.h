#pragma once
// A level played in-process, headless, as a returning player plays it: a fresh save folder that
// holds the tutorial as done and the chosen upgrades, the whole program (engine::App) started in
// the level scene, frames of 1/fps s run as fast as the machine allows. The search, the tests of
// fairness and the level benchmarks drive play through it.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/store/sqlite_store.h"
#include "game_components.h"
#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "platform/static_state.h"
#include "state/global_manager.h"

namespace rf::play {

struct Progress {
  int upgrade = 1;                                  // jump power and flip speed levels, 1..6
  std::vector<int> tricks = {0};                    // unlocked tricks
  bool captureFlip = false;                         // replays recorded
  int dayTimeNumber = 0;
};

// What a player does for one jump, in real seconds from the press of the jump button.
struct JumpControl {
  float hold = 0;       // the jump button is held this long
  int trick = -1;       // trick on flip button 1; -1: no flip
  float flipAt = 0;     // the flip button is pressed at this time
  float flipFor = 0;    // and held this long
  bool turned = false;  // the facing turned from the one the level starts with at the position
  bool hand = false;    // hand stand (ground positions only)
  bool front = false;   // flip side toggled
};

enum class JumpOutcome { InZone, CleanOutside, Fall, Timeout };

struct JumpResult {
  JumpOutcome outcome = JumpOutcome::Timeout;
  int flips = 0;     // somersaults the hero counted
  int score = 0;     // the game's score after the landing
  Vec3 anchor{0};    // where the landing foot was set down
  Vec3 contact{0};   // the contact that ended the jump
  Vec3 pelvis{0};    // the pelvis when the jump ended (or when the search gave up on it)
  std::string jumpState;  // the hero's state then
};

inline const char* outcomeName(JumpOutcome o) {
  switch (o) {
    case JumpOutcome::InZone: return "in zone";
    case JumpOutcome::CleanOutside: return "outside";
    case JumpOutcome::Fall: return "fall";
    case JumpOutcome::Timeout: return "hang";
  }
  return "?";
}

// Writes a returning player's save into `dataDir` (made if missing): the tutorial done and the
// progress given.
inline void writeSave(const std::filesystem::path& dataDir, const Progress& p) {
  std::vector<std::string> keys;
  std::vector<int> values;
  auto put = [&](std::string k, int v) {
    keys.push_back(std::move(k));
    values.push_back(v);
  };
  put("firstTimeInTheGame", 1);
  put("jumpHelpCompleted", 1);
  put("captureFlip", p.captureFlip ? 1 : 0);
  put("language", 0);  // Chinese, whatever the machine's locale: the texts tests read
  put("muteMusic", 1);
  put("muteAudioEffects", 1);
  put("dayTimeNumber", p.dayTimeNumber);
  for (const char* k : {"jumpPower", "flipSpeed", "jumpPowerMax", "flipSpeedMax"})
    put(k, p.upgrade);
  for (int t : p.tricks) put("flipUnlocked" + std::to_string(t), 1);
  for (int i = 0; i < 6; ++i) put("levelUnlocked" + std::to_string(i), 1);
  std::vector<IntSetting> settings;
  for (size_t i = 0; i < keys.size(); ++i) settings.push_back({keys[i], values[i]});
  // The store lets go of the folder when it closes, before the game opens it.
  engine::StoreOpenResult opened = engine::openSettingsStore(dataDir);
  if (opened.outcome != engine::StoreOpenResult::Outcome::opened)
    throw std::runtime_error("cannot make the save: " + opened.notice);
  opened.store->setInts(settings);
}

class LevelSession {
 public:
  LevelSession(int level, const Progress& progress, int fps, const std::string& assetsDir,
               uint64_t seed = 1) {
    makeSaveFolder();
    writeSave(data_, progress);
    resetStaticState();
    engine::FrontendOptions fo;
    fo.realTime = false;
    app_.start({assetsDir, data_.string(), seed, "level" + std::to_string(level),
                registerGameComponents},
               engine::createHeadlessFrontend(fo));
    app_.frontend().setFrameRate(fps);
    fps_ = fps;
  }
  ~LevelSession() {
    app_.shutdown();
    resetStaticState();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  LevelSession(const LevelSession&) = delete;

  engine::App& app() { return app_; }
  // The save folder the game plays on.
  const std::filesystem::path& dataDir() const { return data_; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app_.frame();
  }
  // The level's driver; throws when the scene has none.
  levelManager& driver() const {
    levelManager* lm = levelManager::currentLevelManager.get();
    if (!lm) throw std::runtime_error("the level has no driver");
    return *lm;
  }

  int framesOf(float seconds) const { return static_cast<int>(std::lround(seconds * fps_)); }

  // Sets position `position` up for a first jump of a game (zone at full width; at `zoneXMin`
  // when given) with the control's facing and stance, plays the control and runs until the hero
  // lands or falls (at most 10 s after the release).
  JumpResult playJump(int position, const JumpControl& c, std::optional<float> zoneXMin = {}) {
    levelManager& lm = driver();
    lm.cancelInvoke();
    const levelPositions& p = globalManager::levelPositionsInfo[static_cast<size_t>(position)];
    bool right = p.direction == positionDirection::right;
    if (c.turned) right = !right;
    lm.currentStartDirection = right ? "left" : "right";
    lm.currentFlipDirection = right ? -1.0f : 1.0f;
    if (c.front) lm.currentFlipDirection = -lm.currentFlipDirection;
    lm.isFrontSide = c.front;
    lm.heroHandStay = c.hand && !p.isHorizontalBar;
    lm.numberStance = (lm.heroHandStay ? 2 : 0) + (c.turned ? 1 : 0);
    lm.currentLevelPosition = position;
    lm.strickRangeFactor = 1;
    lm.dontUpdateEndPosition = false;
    lm.score = 0;
    lm.flipScore = 0;
    if (c.trick >= 0) lm.firstFlip = c.trick;
    lm.setLevel();
    if (zoneXMin) {
      const float width = lm.rangeEndPositions;
      lm.xMin = *zoneXMin;
      if (lm.endLine0) {
        Vec3 a = lm.endLine0->position();
        lm.endLine0->setPosition({*zoneXMin, a.y, a.z});
      }
      if (lm.endLine1) {
        Vec3 b = lm.endLine1->position();
        lm.endLine1->setPosition({*zoneXMin + width, b.y, b.z});
      }
    }
    // The new hero settles for a sixth of a second: a whole number of frames at 30, 60 and 144
    // frames a second, so that the press falls on the same step at every rate.
    frames(framesOf(1.0f / 6.0f));

    JumpResult r;
    const int release = std::max(1, framesOf(c.hold));
    const int flipOn = c.trick >= 0 ? framesOf(c.flipAt) : -1;
    const int flipOff = c.trick >= 0 ? flipOn + std::max(1, framesOf(c.flipFor)) : -1;
    const int limit = release + 10 * fps_;
    bool flipHeld = false;
    lm.setJump();
    // f frames have run since the press: an input due at f frames is given before the next one.
    for (int f = 0; f < limit; ++f) {
      if (f == release) lm.setJump();
      if (f == flipOn) {
        lm.touchFirstFlipButton(false);
        flipHeld = true;
      }
      if (f == flipOff) {
        lm.touchFirstFlipButton(true);
        flipHeld = false;
      }
      app_.frame();
      flipController* hero = lm.currentFlipController.get();
      if (!hero) break;
      if (hero->jumpState == "fall" || hero->jumpState == "success") {
        r.flips = hero->flipCount;
        r.score = lm.score;
        r.anchor = hero->rpevRightStopaVec;
        r.contact = hero->collisionPoint;
        if (hero->rigidbodyTaz) r.pelvis = hero->rigidbodyTaz->transform().position();
        if (hero->jumpState == "fall")
          r.outcome = JumpOutcome::Fall;
        else
          r.outcome = lm.currentLevelPosition != position ? JumpOutcome::InZone
                                                          : JumpOutcome::CleanOutside;
        break;
      }
    }
    if (flipController* hero = lm.currentFlipController.get()) {
      r.jumpState = hero->jumpState;
      if (r.outcome == JumpOutcome::Timeout && hero->rigidbodyTaz)
        r.pelvis = hero->rigidbodyTaz->transform().position();
    }
    if (flipHeld) lm.touchFirstFlipButton(true);
    return r;
  }

 private:
  void makeSaveFolder() {
    // Every jump writes a few keys at once; a folder in memory keeps the disk's syncs out of it.
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/ragflip-level-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    data_ = pattern;
  }
  std::filesystem::path data_;
  int fps_ = 60;
  engine::App app_;
};

}  // namespace rf::play
