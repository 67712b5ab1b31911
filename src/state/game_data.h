#pragma once
// The records of the saved game and of a level's jump positions. Every record describes its
// fields in declaration order, so one description loads the scene-editor tables, copies them and
// writes them into the state dump. Array fields are shared: assigning a record copies the
// reference, and every holder sees the one table (setting `unlocked` on an entry changes it for
// every reader).

#include <string>

#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace rf {

enum class graphicQuality { low = 0, normal = 1, high = 2 };

enum class positionDirection { left = 0, right = 1 };

// One entry of the level table; index = level number, scene "level" + number.
struct levelInfo {
  std::string name;
  const Sprite* image = nullptr;       // preview by day
  const Sprite* nightImage = nullptr;  // preview by night
  int score = 0;                       // best score
  bool unlocked = false;
  int unlockPrice = 0;  // coins the player must own; unlocking takes none

  void describe(Fields& f) { RF_FIELDS(f, name, image, nightImage, score, unlocked, unlockPrice); }
};

// One trick; index = trick number, 5 is the twist.
struct flipInfo {
  bool unlocked = false;
  int price = 0;
  float speed = 0;  // the trick's turning speed, copied into the hero at level start
  const Sprite* icon = nullptr;

  void describe(Fields& f) { RF_FIELDS(f, unlocked, price, speed, icon); }
};

// One outfit of the wardrobe.
struct cloth {
  bool purchased = false;
  const Sprite* image = nullptr;
  const Mesh* mesh = nullptr;     // the hero's body mesh wearing it
  const Material* mat = nullptr;  // the hero's third material
  int price = 0;

  void describe(Fields& f) { RF_FIELDS(f, purchased, image, mesh, mat, price); }
};

// The hero's appearance: indices into the three tables below it.
struct skinInfo {
  int currentSkin = 0;
  int currentHair = 0;
  int currentCloth = 0;
  SharedArray<const Material*> skinMaterials;
  SharedArray<const Material*> hairMaterials;
  SharedArray<cloth> clothes;

  void describe(Fields& f) {
    RF_FIELDS(f, currentSkin, currentHair, currentCloth, skinMaterials, hairMaterials, clothes);
  }
};

struct statsData {
  int jumpPower = 0;     // 1..jumpPowerMax
  int flipSpeed = 0;     // 1..flipSpeedMax
  int jumpPowerMax = 0;  // 1..6
  int flipSpeedMax = 0;  // 1..6
  int coinCount = 0;
  SharedArray<flipInfo> flips;  // flipCount entries
  skinInfo skinInf;
  int totalScore = 0;
  int jumps = 0;
  int doubleFlips = 0;
  int tripleFlips = 0;
  int mathes = 0;  // level runs started
  int totalCoinsReceived = 0;
  int falls = 0;

  void describe(Fields& f) {
    RF_FIELDS(f, jumpPower, flipSpeed, jumpPowerMax, flipSpeedMax, coinCount, flips, skinInf,
              totalScore, jumps, doubleFlips, tripleFlips, mathes, totalCoinsReceived, falls);
  }
};

struct settingsInfo {
  bool jumpHelpCompleted = false;
  bool muteMusic = false;
  bool muteAudioEffects = false;
  graphicQuality glQuality = graphicQuality::low;
  std::string screenAspectRatio;  // "3/4", "2/3", "10/16", "9/18" or empty
  int defaultScreenWidth = 0;     // pixels, measured before the render resolution is lowered
  int defaultScreenHeight = 0;
  bool captureFlip = false;  // record each jump for the replay
  // --- ghosts (src/ghost) ---
  bool ghostsOn = true;  // the ghost of a position's best jump plays beside the hero

  // --- language ---
  // The texts in Chinese (true) or English: the key "language" (0 Chinese, 1 English) once the
  // player chose on the settings page, the system's language until then.
  bool chineseLanguage = false;

  // --- play for everyone (the options page; src/menu/menu_options.cpp) ---
  bool bloodOff = false;       // no blood effect on any fall
  int interfaceScale = 100;    // percent of every canvas's scale: 80, 100, 125 or 150
  int oneHandLayout = 0;       // the jump and flip buttons: 0 as designed, 1 left thumb, 2 right
  bool toggleButtons = false;  // a tap starts the crouch or the spin, the next tap ends it
  bool reducedMotion = false;  // gentler follow camera, no blur behind the pages, no cuts

  void describe(Fields& f) {
    RF_FIELDS(f, jumpHelpCompleted, muteMusic, muteAudioEffects, glQuality, screenAspectRatio,
              defaultScreenWidth, defaultScreenHeight, captureFlip, bloodOff, interfaceScale,
              oneHandLayout, toggleButtons, reducedMotion, chineseLanguage);
    RF_FIELDS(f, ghostsOn);
  }
};

// The saved game.
struct gameData {
  statsData stats;
  SharedArray<levelInfo> levels;
  settingsInfo gameSettings;

  void describe(Fields& f) { RF_FIELDS(f, stats, levels, gameSettings); }
};

struct endPositionsInfo {
  Vec3 leftPosition{0};
  Vec3 rightPosition{0};

  void describe(Fields& f) { RF_FIELDS(f, leftPosition, rightPosition); }
};

// One jump position of a level scene.
struct levelPositions {
  Vec3 point{0};
  positionDirection direction = positionDirection::left;
  bool isHorizontalBar = false;
  bool dontRotate = false;
  endPositionsInfo endPositions;
  float zOffset = 0;  // depth offset of the follow camera here

  void describe(Fields& f) {
    RF_FIELDS(f, point, direction, isHorizontalBar, dontRotate, endPositions, zOffset);
  }
};

}  // namespace rf
