#pragma once
// The driver of a level scene: the table of jump positions, the current position, the landing
// zone, the coin, the hero copy of the current jump, the in-game buttons and pages, and the score
// and coins of the current game (the jumps from the level's start or a retry up to the fall page).
//
// Files, by concern: level_setup.cpp (start-up, setLevel, instanceHero, outfits, settings),
// level_input.cpp (jump and flip buttons, choice buttons), level_scoring.cpp (heroLanding, fallOn,
// trick points), level_coins.cpp (getCoin), level_pages.cpp (overlay, fall and pause pages,
// retry, home, game speed, replay, reward offer).
//
// Time. Trick points count on the fixed step; the driver's other per-frame work (the overlay's
// fade) only shows. Its deferred calls ("setLevel", "showFallPage", "clearJumpInfo") fall due at
// the step their game time falls in.
//
// Scene objects a field refers to carry the field's name (array elements: name + index), so that
// scripts, key bindings and tests reach them.

#include <string>
#include <vector>

#include "level/hold_toggle.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class audioEffects;
class button;
class coin;
class flipController;
class cameraController;

class levelManager : public Component {
  RF_COMPONENT(levelManager)
 public:
  static constexpr int kNoSecondFlip = 49;

  // The live driver: set when the driver object is created, cleared each time it is disabled.
  inline static Ref<levelManager> currentLevelManager;

  // --- scene references -----------------------------------------------------------------------
  Ref<Object> flipHero;  // hero template (inactive); child 0 its ragdoll body
  Ref<Object> gamePage;
  Ref<Object> fallPage;
  Ref<Object> pausePage;
  Ref<button> jumpButton;
  Ref<ParticleEffect> coinParticle;
  Ref<Object> pauseButton;
  Ref<Transform> endLine0;
  Ref<Transform> endLine1;
  std::vector<Ref<ParticleEffect>> endPatricle = std::vector<Ref<ParticleEffect>>(2);
  Ref<Text> scoreText;
  Ref<Text> coinCountText;
  Ref<coin> levelCoinObject;
  std::vector<Ref<audioEffects>> audioSources = std::vector<Ref<audioEffects>>(3);
  Ref<Image> loadImage;
  Ref<Text> gameSpeedButText;
  Ref<Object> jumpHelperLocal;
  Ref<Canvas> mainCanvasScaler;
  Ref<Text> fallPage_coinText;
  Ref<Text> endPage_scoreText;
  Ref<Text> endPage_bestScoreText;
  Ref<RectTransform> fallPage_coinIcon;
  Ref<Text> pausePage_coinText;
  Ref<Text> pausePage_scoreText;
  Ref<Text> pausePage_bestScoreText;
  Ref<RectTransform> pausePage_coinIcon;
  std::vector<Ref<Text>> jumpInfoText = std::vector<Ref<Text>>(3);
  // The trick line's wording around its points, in the level's language, taken when the level
  // wakes: the line is written at every fixed step without allocating.
  std::string trickLinePrefix;
  std::string trickLineSuffix;
  Ref<Object> backPosBut;
  Ref<Object> nextPosBut;
  Ref<Object> recordedBut;
  Ref<button> swapStanceButton;
  Ref<button> swapFlipSideButton;
  Ref<button> swapFirstFlipButton;
  Ref<button> swapTwoFlipButton;
  Ref<button> firstFlipButton;
  Ref<button> twoFlipButton;
  // The line that tells why the last jump was lost or how clean it was (landing_feedback.h), on
  // the game page and on the fall page; either may be missing.
  Ref<Text> landingFeedbackText;
  Ref<Text> fallPage_landingFeedbackText;

  // --- state of the play ----------------------------------------------------------------------
  Ref<flipController> currentFlipController;
  Ref<Object> currentRagdollObject;
  int currentLevelPosition = 0;
  std::string currentStartDirection;
  float currentFlipDirection = 0;
  int score = 0;
  int coinCount = 0;
  bool hideLoadImage = false;
  bool showLoadImage = false;
  float gameSpeedFactor = 1;
  bool inJumpHelp = false;
  float strickRangeFactor = 1;
  bool dontUpdateEndPosition = false;
  float rangeEndPositions = 0;
  float xMin = 0;
  bool flipRecorded = false;
  Vec3 prevCameraTargetOffset{0};
  Vec3 prevEndPositionTarget{0};
  float startScaleTime = 0;
  float flipScore = 0;
  bool coinActiveOn = false;
  int numberStance = 0;
  bool heroHandStay = false;
  bool isFrontSide = false;
  int firstFlip = 0;
  int twoFlip = 0;

  levelManager();
  void describe(Fields& f) override;
  void awake() override;
  void start() override;
  void onDisable() override;
  void fixedUpdate() override;  // trick points
  void update() override;       // the loading overlay's fades

  // --- set-up (level_setup.cpp) ------------------------------------------------------------
  void setLevel();
  void changeLevelPosition(bool next);
  void instanceHero(Vec3 startInstancePoint);
  void setCloth();
  void screenOptimize();
  void muteAudioSources();
  void setGraphicSettings();

  // --- input (level_input.cpp) -------------------------------------------------------------
  void setJump();
  void touchFirstFlipButton(bool touchUp);
  void touchTwoFlipButton(bool touchUp);
  void jumpButtonOff();
  void flipButtonsOff();
  void swapStance();
  void swapFlipDirection();
  void swapFlipBut();
  void swapTwoFlipBut();

  // --- scoring (level_scoring.cpp) ---------------------------------------------------------
  void heroLanding(Vec3 landingPosition, Vec3 landingPosition1, int flipCount, float distance,
                   float height);
  void fallOn();
  void clearJumpInfo();

  // --- coins (level_coins.cpp) -------------------------------------------------------------
  void getCoin();

  // --- pages and flow (level_pages.cpp) ----------------------------------------------------
  void showFallPage();
  void pauseOn();
  void pauseOff();
  void retryLevel();
  void home();
  void changeGameSpeed();
  void showRecordedFlip();
  void showRecordedFlipStop();
  void showRewardVideo();
  void rewardUser();
  void alignCoinCountTxt(Text* coinTextClass, RectTransform* coinIconClass);
  void gamePageOn();
  void bloodDisable();

  // --- play for everyone (level_access.cpp) ------------------------------------------------
  // The jump button's press (false) and release (true): setJump for each, or in toggle mode
  // for every other tap.
  void touchJumpButton(bool touchUp);
  // At the start: the one-hand layout, the camera's reduced motion.
  void applyPlayOptions();
  // At each new hero: blood off, nothing held.
  void preparePlayOptions(flipController& hero);
  holdToggle jumpHold, firstFlipHold, twoFlipHold;
  // A button toggled on keeps the pressed look after the finger lifts; off, its own again.
  static void showHeld(button* b, bool held);

  // The follow camera on the main camera, and the main camera itself (its blur).
  cameraController* followCamera() const;
  void setBlur(bool on);
};

}  // namespace rf
