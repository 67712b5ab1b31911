// The driver's life: what scene bindings may call, the start-up, the cover's fades, pages and
// the menu bar, the level and statistics pages, the total score, the tutorial replay, the
// leaderboard, the privacy policy and quitting.
#include "menu/menu_manager.h"

#include <climits>
#include <cstdint>
#include <string>

#include "menu/menu_widgets.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"
#include "services/service_ids.h"
#include "services/social_manager.h"
#include "ui/button.h"
#include "ui/local_text.h"

namespace rf {

using namespace menu;

namespace menu {

Object* wardrobeHero(const menuManager& m) { return parentOf(m.shopHeroMeshRenderer); }

void playEffect(const menuManager& m, int clip, float volume) {
  if (m.audioSource) m.audioSource->playClip(clip, volume);
}

}  // namespace menu

namespace {

// The menu bar button lit for a page: the options page and its key page belong to the settings.
int barPage(int page) { return page == 3 || page == menuManager::kKeyPage ? 4 : page; }

// Length of a text in UTF-16 code units, the unit the best-score panel is sized by.
size_t utf16Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;  // a lead byte starts a code point
    if (c >= 0xF0) ++n;           // beyond the basic plane: a surrogate pair
  }
  return n;
}

// The best-score panel's anchored x and width for a text of 13 to 20 units; other lengths keep
// the scene's layout.
struct PanelFit {
  float x, width;
};
constexpr PanelFit kBestScorePanel[] = {
    {-396.79f, 335.93f},   {-385.78f, 357.96f}, {-374.68f, 380.17f}, {-364.54f, 400.45f},
    {-352.4301f, 424.67f}, {-341.15f, 447.22f}, {-329.62f, 470.28f}, {-318.61f, 492.31f}};
constexpr size_t kBestScorePanelShortest = 13;

void fitBestScorePanel(RectTransform* panel, const std::string& text) {
  const size_t n = utf16Length(text);
  if (!panel || n < kBestScorePanelShortest ||
      n >= kBestScorePanelShortest + std::size(kBestScorePanel))
    return;
  const PanelFit& fit = kBestScorePanel[n - kBestScorePanelShortest];
  panel->anchoredPosition.x = fit.x;
  panel->sizeDelta.x = fit.width;
}

}  // namespace

menuManager::menuManager() {
  // The names scene bindings and host answers use.
  registerMethod("changePage", &menuManager::changePage);
  registerMethod("changeCurrentLevel", &menuManager::changeCurrentLevel);
  registerMethod("loadLevel", &menuManager::loadLevel);
  registerMethod("buyLevel", &menuManager::buyLevel);
  registerMethod("UnLockLevel", &menuManager::UnLockLevel);
  registerMethod("changeGameMode", &menuManager::changeGameMode);
  registerMethod("changeDayTime", &menuManager::changeDayTime);
  registerMethod("replayTutorial", &menuManager::replayTutorial);
  registerMethod("showLeaderboard", &menuManager::showLeaderboard);
  registerMethod("showPrivacyPolice", &menuManager::showPrivacyPolice);
  registerMethod("jumpPowerMinus", &menuManager::jumpPowerMinus);
  registerMethod("jumpPowerPlus", &menuManager::jumpPowerPlus);
  registerMethod("jumpPowerUpgrade", &menuManager::jumpPowerUpgrade);
  registerMethod("flipSpeedMinus", &menuManager::flipSpeedMinus);
  registerMethod("flipSpeedPlus", &menuManager::flipSpeedPlus);
  registerMethod("flipSpeedUpgrade", &menuManager::flipSpeedUpgrade);
  registerMethod("unlockTrick", &menuManager::unlockTrick);
  registerMethod("clothPageBack", &menuManager::clothPageBack);
  registerMethod("clothPageNext", &menuManager::clothPageNext);
  registerMethod("clothButtonPressed", &menuManager::clothButtonPressed);
  registerMethod("changeSkinMaterial", &menuManager::changeSkinMaterial);
  registerMethod("changeHairMaterial", &menuManager::changeHairMaterial);
  registerMethod("changeAudioMusicState", &menuManager::changeAudioMusicState);
  registerMethod("changeAudioEffectsState", &menuManager::changeAudioEffectsState);
  registerMethod("changeGraphicQuality", &menuManager::changeGraphicQuality);
  registerMethod("changeRecordGameplay", &menuManager::changeRecordGameplay);
  registerMethod("changeGhosts", &menuManager::changeGhosts);
  registerMethod("changeLanguage", &menuManager::changeLanguage);
  registerMethod("askQuit", &menuManager::askQuit);
  registerMethod("cancelQuit", &menuManager::cancelQuit);
  registerMethod("quitGame", &menuManager::quitGame);
  registerMethod("closeNotice", &menuManager::closeNotice);
  registerPlayOptions();
}

void menuManager::describe(Fields& f) {
  RF_FIELDS(f, coinCountText, audioSource, audioMusicSource, loadImage, hideLoadImage,
            showLoadImage, mainCanvasScaler, backgroundImage, menuBarButtons, menuPages,
            currentPage, levelNameText, bestScoreLevelText, buyLevelButText, levelNamePanel,
            levelBestScorePanel, arcadeModeBut, freeModeBut, buyLevelBut, nextLevelBut,
            prevLevelBut, levelPanelPreviewImage, playButton, levelIndexCircle, jumpPowerMinusBut,
            jumpPowerPlusBut, jumpPlusBuyBut, flipSpeedMinusBut, flipSpeedPlusBut,
            flipSpeedPlusBuyBut, jumpPowerCells, flipSpeedCells, jumpPowerCellColor,
            flipSpeedCellColor, jumpPowerPriceText, flipSpeedPriceText, statsValues,
            settingMusicText, settingAudioEffectsText, settingsGraphicsQText, recordGameplayButText,
            languageText,
            trickBut, trickButColors, shopHeroMeshRenderer, skinColorBorder, hairColorBorder,
            clothBorder, skinColorCells, hairColorCells, clothPageStatusText, clothPageIndex,
            clothPageIndexMax, clothBut, clothPageBackBut, clothPageNextBut, sunImage, moonImage,
            quitConfirmPage, noticePage, noticeText, noticeCheckIn);
}

void menuManager::awake() {
  instance = this;
  calculateTotalScore();
}

void menuManager::onDisable() {
  if (instance == this) instance.reset();
  leaveKeyPage();
}

void menuManager::start() {
  screen().setTargetFrameRate(60);
  time().setTimeScale(1);
  show(loadImage, true);
  setAlpha(loadImage, 1);

  updateMenuBar();
  updatePage(0);
  calculateClothPageMax();
  muteAudioSources();
  setQualityLevel();
  screenOptimize();

  settingsInfo& gs = gameSettings();
  if (gs.jumpHelpCompleted) {
    hideLoadImage = true;
    // Told only on a menu that stays: a first run goes on to the tutorial at once, and hears
    // it when it comes back.
    showStartupNotice();
    return;
  }
  // A first run goes straight to the tutorial in level 0. The key is stored now, the flag in
  // memory stays false: the level scene reads it to start the tutorial.
  globalManager::currentLevel = 0;
  if (audioMusicSource) audioMusicSource->setMute(true);
  settings().setInt("jumpHelpCompleted", 1);
  showLoadImage = true;
}

void menuManager::update() {
  // Nothing is told behind the cover of a level about to load; the next menu tells it.
  if (!showLoadImage) checkSaveStatus(time().unscaledDeltaTime());
  // A scene without its cover changes scenes at once.
  Image* cover = loadImage.get();
  const float dt = time().deltaTime();
  if (hideLoadImage) {
    if (cover && cover->color.a > 0.001f) {
      cover->color.a -= dt;
    } else {
      if (cover) cover->color.a = 0;
      show(loadImage, false);
      hideLoadImage = false;
      socialManager::logInGC();
    }
  }
  if (showLoadImage) {
    if (cover && cover->color.a < 0.999f) {
      cover->color.a += 3 * dt;
      return;
    }
    if (cover) cover->color.a = 1;
    showLoadImage = false;
    world().loadScene("level" + std::to_string(globalManager::currentLevel));
  }
}

void menuManager::changePage(int numberPage) {
  playEffect(*this, kClick);
  if (numberPage == kLeaderboardPage) {
    socialManager::showGCLeaderboard();
    return;
  }
  show(at(menuPages, currentPage), false);
  if (currentPage == kKeyPage && numberPage != kKeyPage) leaveKeyPage();
  currentPage = numberPage;
  updateMenuBar();
  updatePage(numberPage);
}

void menuManager::updatePage(int pageNumber) {
  for (int i = 0; i < static_cast<int>(menuPages.size()); ++i)
    if (i != pageNumber) show(at(menuPages, i), false);
  Object* page = at(menuPages, pageNumber);
  // Pages 1 and 2 are refreshed before they are shown: entering them, the refresh finds the
  // page hidden and leaves its buttons' states for the widgets to apply when they appear.
  switch (pageNumber) {
    case 0:
      show(wardrobeHero(*this), false);
      show(page, true);
      refreshLevelPage();
      break;
    case 1:
      show(wardrobeHero(*this), false);
      refreshUpgradesPage();
      show(page, true);
      break;
    case 2:
      refreshWardrobePage();
      show(page, true);
      break;
    case 3:
      show(wardrobeHero(*this), false);
      refreshOptionsPage();
      show(page, true);
      break;
    case 4:
      show(wardrobeHero(*this), false);
      refreshSettingsPage();
      show(page, true);
      break;
    case 5:
      show(wardrobeHero(*this), false);
      show(page, true);
      break;
    case 6:
      show(wardrobeHero(*this), false);
      refreshStatisticsPage();
      show(page, true);
      break;
    case kKeyPage:
      show(wardrobeHero(*this), false);
      refreshKeyPage();
      show(page, true);
      break;
    default:
      break;
  }
}

void menuManager::updateMenuBar() {
  for (int i = 0; i < static_cast<int>(menuBarButtons.size()); ++i)
    if (button* b = at(menuBarButtons, i)) b->setActive(i != barPage(currentPage));
  setText(coinCountText, std::to_string(stats().coinCount));
}

void menuManager::refreshLevelPage() {
  const int current = globalManager::currentLevel;
  const bool night = globalManager::dayTimeNumber != 0;
  setAlpha(sunImage, night ? 1.0f : 0.3f);
  setAlpha(moonImage, night ? 0.3f : 1.0f);
  for (int i = 0; i < static_cast<int>(levelIndexCircle.size()); ++i)
    setAlpha(levelIndexCircle[static_cast<size_t>(i)], i == current ? 0.65f : 0.2f);

  // The start-up load keeps the selected level inside the table; without a table (a menu
  // scene without its globalManager) there is no level to show.
  const levelInfo* level = at(levels(), current);
  if (!level) return;
  if (levelPanelPreviewImage)
    levelPanelPreviewImage->sprite = night ? level->nightImage : level->image;

  Object* dayTimeSwitch = parentOf(sunImage);
  if (level->unlocked) {
    show(dayTimeSwitch, true);
    show(buyLevelBut, false);
    show(levelBestScorePanel, true);
    show(arcadeModeBut, true);
    show(freeModeBut, true);
    show(levelNamePanel, true);
    show(playButton, true);
    setText(levelNameText,
            localFormat("menu.levelName", "关卡 {0}", {std::to_string(current + 1)}));
    const std::string best =
        localFormat("menu.bestScore", "最好成绩: {0}", {std::to_string(level->score)});
    setText(bestScoreLevelText, best);
    fitBestScorePanel(levelBestScorePanel, best);
    const bool free = globalManager::gameMode == globalManager::gameModeInfo::free;
    if (arcadeModeBut) arcadeModeBut->setActive(free);
    if (freeModeBut) freeModeBut->setActive(!free);
  } else {
    show(dayTimeSwitch, false);
    show(levelBestScorePanel, false);
    show(arcadeModeBut, false);
    show(freeModeBut, false);
    show(levelNamePanel, false);
    show(playButton, false);
    setText(buyLevelButText, std::to_string(level->unlockPrice));
    show(buyLevelBut, true);
    // Too few coins leave the button as an earlier refresh left it.
    if (buyLevelBut && stats().coinCount >= level->unlockPrice) buyLevelBut->setActive(true);
  }

  // The table has two levels at least; the next button of a lone level would lead outside it.
  const bool last = current >= static_cast<int>(levels().size()) - 1;
  show(prevLevelBut, current != 0);
  show(nextLevelBut, !last);
}

void menuManager::refreshStatisticsPage() {
  const statsData& s = stats();
  const int values[] = {s.totalScore,         s.jumps, s.doubleFlips, s.tripleFlips, s.mathes,
                        s.totalCoinsReceived, s.falls};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
    setText(at(statsValues, i), std::to_string(values[i]));
}

void menuManager::calculateTotalScore() {
  SharedArray<levelInfo>& table = levels();
  if (table.empty()) return;
  // Summed wide: best scores near the int range would overflow an int sum.
  int64_t sum = 0;
  for (const levelInfo& level : table) sum += level.score;
  if (sum > INT_MAX) sum = INT_MAX;
  statsData& s = stats();
  if (s.totalScore >= sum) return;
  s.totalScore = static_cast<int>(sum);
  settings().setInt("stats_totalScore", s.totalScore);
}

void menuManager::replayTutorial() {
  playEffect(*this, kClick);
  gameSettings().jumpHelpCompleted = false;  // in memory only: the level scene starts the tutorial
  globalManager::currentLevel = 0;
  show(loadImage, true);
  showLoadImage = true;
}

void menuManager::showLeaderboard() { socialManager::showGCLeaderboard(); }

void menuManager::showPrivacyPolice() {
  playEffect(*this, kClick);
  // The system browser, reached without a shell; a browser that cannot be started is no
  // business of the menu's.
  screen().openUrl(ServiceIds::load().privacyPolicyAddress());
}

void menuManager::askQuit() {
  playEffect(*this, kClick);
  show(quitConfirmPage, true);
}

void menuManager::cancelQuit() {
  playEffect(*this, kClick);
  show(quitConfirmPage, false);
}

void menuManager::quitGame() { screen().quit(); }

}  // namespace rf
