#pragma once
// The driver of the menu scene: the menu bar and its pages (level selection, upgrades and tricks,
// wardrobe, settings, statistics, the leaderboard entry), the cover that hides scene changes,
// and every action the pages' buttons run.
//
// Pages by number (the index into menuPages and menuBarButtons): 0 level selection (the home
// page), 1 upgrades and tricks, 2 wardrobe, 3 options (from the settings), 4 settings, 5 the
// leaderboard (opens the games service's board, never a page), 6 statistics, 7 the keys (from
// the options). A number without a page has an empty slot.
//
// Files, by page group: menu_manager.cpp (start-up, the cover, pages, the menu bar, the level
// and statistics pages, the total score, tutorial replay, leaderboard, privacy policy, quitting),
// menu_upgrades.cpp (upgrades and tricks), menu_wardrobe.cpp (outfits and colours),
// menu_levels.cpp (level choice, unlock, play, mode, day time), menu_settings.cpp (sound,
// quality, recording, the very wide layout), menu_notice.cpp (what the save has to tell).
//
// Writes. Every change goes to the settings store at the moment it is made, one key per change;
// the keys of one purchase (the coins left and the item bought) go in one transaction, so that
// a kill never leaves the coins taken without the item, or the item without its price.
//
// Scene objects a field refers to carry the field's name (array elements: name + index), so
// that scripts, key bindings and tests reach them.

#include <string>
#include <vector>

#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class audioEffects;
class button;

class menuManager : public Component {
  RF_COMPONENT(menuManager)
 public:
  static constexpr int kLeaderboardPage = 5;

  // The live driver: set when the driver object is created, cleared each time it is disabled.
  inline static Ref<menuManager> instance;

  // --- menu bar, cover, layout ----------------------------------------------------------------
  Ref<Text> coinCountText;
  Ref<audioEffects> audioSource;       // clicks and coin sounds
  Ref<audioEffects> audioMusicSource;  // the menu's music
  Ref<Image> loadImage;                // full-screen cover over scene changes
  bool hideLoadImage = false;          // the cover is fading out
  bool showLoadImage = false;          // the cover is fading in; a level loads once opaque
  Ref<Canvas> mainCanvasScaler;
  Ref<Object> backgroundImage;              // its scale, for very wide screens
  std::vector<Ref<button>> menuBarButtons;  // by page number
  std::vector<Ref<Object>> menuPages;       // by page number; empty slots where there is none
  int currentPage = 0;

  // --- level page ---------------------------------------------------------------------------
  Ref<Text> levelNameText;
  Ref<Text> bestScoreLevelText;
  Ref<Text> buyLevelButText;
  Ref<RectTransform> levelNamePanel;
  Ref<RectTransform> levelBestScorePanel;  // resized to the best score's text
  Ref<button> arcadeModeBut;
  Ref<button> freeModeBut;
  Ref<button> buyLevelBut;
  Ref<button> nextLevelBut;
  Ref<button> prevLevelBut;
  Ref<Image> levelPanelPreviewImage;
  Ref<Image> playButton;
  std::vector<Ref<Image>> levelIndexCircle;  // one dot per level

  // --- upgrades page ------------------------------------------------------------------------
  Ref<button> jumpPowerMinusBut;
  Ref<button> jumpPowerPlusBut;
  Ref<button> jumpPlusBuyBut;
  Ref<button> flipSpeedMinusBut;
  Ref<button> flipSpeedPlusBut;
  Ref<button> flipSpeedPlusBuyBut;
  std::vector<Ref<Image>> jumpPowerCells = std::vector<Ref<Image>>(6);  // one per level
  std::vector<Ref<Image>> flipSpeedCells = std::vector<Ref<Image>>(6);
  // [0] levels up to the selected one, [1] bought above the selection, [2] not bought.
  std::vector<Color> jumpPowerCellColor = std::vector<Color>(3);
  std::vector<Color> flipSpeedCellColor = std::vector<Color>(3);
  Ref<Text> jumpPowerPriceText;  // the next level's price; what jumpPowerUpgrade charges
  Ref<Text> flipSpeedPriceText;

  // --- statistics page ----------------------------------------------------------------------
  // totalScore, jumps, doubleFlips, tripleFlips, mathes, totalCoinsReceived, falls.
  std::vector<Ref<Text>> statsValues = std::vector<Ref<Text>>(7);

  // --- settings page ------------------------------------------------------------------------
  Ref<Text> settingMusicText;
  Ref<Text> settingAudioEffectsText;
  Ref<Text> settingsGraphicsQText;
  Ref<Text> recordGameplayButText;
  Ref<Text> languageText;  // the language row's button: the language shown, in its own words

  // --- tricks -------------------------------------------------------------------------------
  // By trick number; child 1 of each is its price tag, whose child 0 holds the price text.
  std::vector<Ref<button>> trickBut = std::vector<Ref<button>>(6);
  std::vector<Color> trickButColors = std::vector<Color>(3);  // [0] an owned trick's colour

  // --- wardrobe -----------------------------------------------------------------------------
  // The preview hero's body; its parent object is the preview hero, shown only on page 2.
  Ref<SkinnedMeshRenderer> shopHeroMeshRenderer;
  Ref<RectTransform> skinColorBorder;
  Ref<RectTransform> hairColorBorder;
  Ref<RectTransform> clothBorder;
  std::vector<Ref<RectTransform>> skinColorCells = std::vector<Ref<RectTransform>>(8);
  std::vector<Ref<RectTransform>> hairColorCells = std::vector<Ref<RectTransform>>(8);
  Ref<Text> clothPageStatusText;
  int clothPageIndex = 1;     // outfit page shown, from 1
  int clothPageIndexMax = 1;  // number of outfit pages
  // The six slots of an outfit page; child 0 of each is its price tag, whose child 0 holds
  // the price text. Slot s of page p shows outfit (p - 1) * 6 + s.
  std::vector<Ref<button>> clothBut = std::vector<Ref<button>>(6);
  Ref<Object> clothPageBackBut;
  Ref<Object> clothPageNextBut;

  // --- level page: day and night ------------------------------------------------------------
  Ref<Image> sunImage;  // its parent is the day/night switch
  Ref<Image> moonImage;

  // --- ours: quitting and the save's notices ------------------------------------------------
  Ref<Object> quitConfirmPage;  // "leave the game?" with quitYesBut and quitNoBut
  Ref<Object> noticePage;       // what the save has to tell the player, with noticeCloseBut
  Ref<Text> noticeText;
  float noticeCheckIn = 0;  // real seconds until the save status is looked at again
  int noticeSays = 0;       // which sentence noticeText holds, to write it again in a new language
  // What the player has been told this run: the save's start-up notice, and the save status
  // last told (a SaveStatus; saving: none). Told once per run, not at every menu entry.
  inline static bool startupNoticeTold = false;
  inline static int saveStatusTold = 0;

  menuManager();
  void describe(Fields& f) override;
  void awake() override;
  void start() override;
  void onDisable() override;
  void update() override;  // the cover's fades, the save status

  int CurrentPage() const { return currentPage; }
  // Forgets what the player was told, as a new run would (listed for resetStaticState()).
  static void resetForTests();

  // --- pages (menu_manager.cpp) -------------------------------------------------------------
  void changePage(int numberPage);
  void updatePage(int pageNumber);
  void updateMenuBar();
  void calculateTotalScore();
  void replayTutorial();
  void showLeaderboard();
  void showPrivacyPolice();
  void askQuit();
  void cancelQuit();
  void quitGame();

  // --- upgrades and tricks (menu_upgrades.cpp) ----------------------------------------------
  void jumpPowerMinus();
  void jumpPowerPlus();
  void jumpPowerUpgrade();
  void flipSpeedMinus();
  void flipSpeedPlus();
  void flipSpeedUpgrade();
  void unlockTrick(int trickNumber);

  // --- wardrobe (menu_wardrobe.cpp) ---------------------------------------------------------
  void calculateClothPageMax();
  void clothPageBack();
  void clothPageNext();
  void clothButtonPressed(int buttonNumber);
  void changeSkinMaterial(int numberSkin);
  void changeHairMaterial(int numberHair);

  // --- levels (menu_levels.cpp) -------------------------------------------------------------
  void changeCurrentLevel(bool next);
  void loadLevel();
  void buyLevel();
  void UnLockLevel();
  void changeGameMode(int gameModeNumber);
  void changeDayTime();

  // --- settings (menu_settings.cpp) ---------------------------------------------------------
  void changeAudioMusicState();
  void changeAudioEffectsState();
  void changeGraphicQuality();
  void changeRecordGameplay();
  // --- options (menu_options.cpp) -----------------------------------------------------------
  void changeGhosts();
  void muteAudioSources();
  void setQualityLevel();
  void screenOptimize();
  // Chinese <-> English: stored, then every label and the page shown are written again.
  void changeLanguage();

  // --- play for everyone (menu_options.cpp: options slots 1 .. 11 and the key page) ----------
  static constexpr int kKeyPage = 7;
  int keyPageListening = -1;   // the key page's slot waiting for a key, or -1
  std::string keyPageMessage;  // what the key page says about the last key
  void registerPlayOptions();
  void changeBloodOff();
  void changeInterfaceScale();
  void changeOneHandLayout();
  void changeToggleButtons();
  void changeReducedMotion();
  // Slot 2a: action a's keyboard key, 2a + 1 its pad button (actions in keys.json's order).
  void remapKey(int slot);
  void keyPressedFor(const std::string& action, int device, const std::string& key);
  void resetKeys();
  void leaveKeyPage();

  // --- the save's notices (menu_notice.cpp) -------------------------------------------------
  void showStartupNotice();
  void checkSaveStatus(float unscaledSeconds);
  void closeNotice();
  // noticeText's sentence again, in the language selected now.
  void refreshNotice();

 private:
  // Page refreshes, run by updatePage.
  void refreshLevelPage();
  void refreshUpgradesPage();
  void refreshWardrobePage();
  void refreshSettingsPage();
  void refreshOptionsPage();
  void refreshKeyPage();
  void refreshStatisticsPage();
};

}  // namespace rf
