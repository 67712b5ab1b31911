#include "state/global_manager.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/language.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/static_state.h"
#include "services/common_const.h"
#include "state/play_options.h"

namespace rf {

namespace {

// Flags are stored as 1 or 0; only exactly 1 reads as true.
bool flag(std::string_view key, int defaultValue = 0) {
  return settings().getInt(key, defaultValue) == 1;
}

std::string indexed(const char* prefix, size_t i) { return prefix + std::to_string(i); }

// factor × price in single precision, truncated toward zero. A product beyond the int range
// would be undefined to convert, so it stops at the range's ends.
int scaledPrice(float factor, int price) {
  float p = factor * static_cast<float>(price);
  if (std::isnan(p)) return 0;
  if (p >= 2147483647.0f) return INT_MAX;
  if (p <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(p);
}

// 70 % of a pixel count, truncated. Integer arithmetic keeps exact products exact
// (0.7 × 1920 is 1344, not the 1343 a binary fraction would give).
int seventyPercent(int pixels) { return static_cast<int>(static_cast<int64_t>(pixels) * 7 / 10); }

// A stored index that lies outside its table (left by another build, or edited by hand) would
// make every reader index past the end: it is used as 0, the new player's value. The key is
// left as it is, the game never wrote it.
void keepInside(int& index, size_t tableSize) {
  if (index < 0 || static_cast<size_t>(index) >= tableSize) index = 0;
}

// The same for an upgrade level, which counts from 1: a level bought outside 1 to 6, or a
// selection outside 1 to the level bought, is the new player's level 1. Left as it was, a level
// bought of -1 would price the next one at 30 x -1 coins, a purchase that hands coins out.
void keepLevelInside(int& level, int highest) {
  if (level < 1 || level > highest) level = 1;
}
constexpr int kTopUpgradeLevel = 6;

// N for a scene named "level" followed by the decimal number N; -1 for any other name.
int levelOfScene(std::string_view scene) {
  constexpr std::string_view kPrefix = "level";
  if (!scene.starts_with(kPrefix) || scene.size() == kPrefix.size() ||
      scene.size() > kPrefix.size() + 6)
    return -1;
  int n = 0;
  for (char ch : scene.substr(kPrefix.size())) {
    if (ch < '0' || ch > '9') return -1;
    n = n * 10 + (ch - '0');
  }
  return n;
}

}  // namespace

void globalManager::describe(Fields& f) {
  RF_FIELDS(f, defaultFlipInfo, levels, defaultAudioEffectClips, defaultSkinMaterials,
            defaultHairMaterials, defaultClothes);
}

void globalManager::awake() {
  if (isGlobalInit) return;
  isGlobalInit = true;

  statsData& stats = tzGameData.stats;
  settingsInfo& gs = tzGameData.gameSettings;
  SettingsStore& store = settings();

  gs.captureFlip = flag("captureFlip", 1);
  gs.ghostsOn = flag("ghostsOn", 1);
  // Before any label of the scene wakes: this object comes first in every scene.
  gs.chineseLanguage = store.hasKey("language") ? store.getInt("language", 1) == 0
                                                : CommonConst::chineseFor(systemLanguage());
  CommonConst::Instance().isChinesization = gs.chineseLanguage;
  gs.jumpHelpCompleted = flag("jumpHelpCompleted");
  stats.coinCount = store.getInt("coinCount", 0);

  tzGameData.levels = levels;
  levels.clear();
  store.setInt("levelUnlocked0", 1);
  for (size_t i = 0; i < tzGameData.levels.size(); ++i) {
    levelInfo& level = tzGameData.levels[i];
    if (flag(indexed("levelUnlocked", i))) level.unlocked = true;
    level.score = store.getInt(indexed("levelScore", i), 0);
  }
  currentLevel = store.getInt("currentLevel", 0);
  // A process that starts in a level scene plays that level, as if the menu had chosen it.
  if (int n = levelOfScene(world().sceneName()); n >= 0) currentLevel = n;
  dayTimeNumber = store.getInt("dayTimeNumber", 0);

  stats.flips = defaultFlipInfo;
  store.setInt("flipUnlocked0", 1);
  for (size_t i = 0; i < stats.flips.size(); ++i)
    if (flag(indexed("flipUnlocked", i))) stats.flips[i].unlocked = true;

  audioEffectClips = defaultAudioEffectClips;
  defaultAudioEffectClips.clear();
  gameMode = gameModeInfo::arcade;

  stats.jumpPower = store.getInt("jumpPower", 1);
  stats.flipSpeed = store.getInt("flipSpeed", 1);
  stats.jumpPowerMax = store.getInt("jumpPowerMax", 1);
  stats.flipSpeedMax = store.getInt("flipSpeedMax", 1);

  skinInfo& skin = stats.skinInf;
  skin.clothes = defaultClothes;
  skin.hairMaterials = defaultHairMaterials;
  skin.skinMaterials = defaultSkinMaterials;
  skin.currentSkin = store.getInt("currentSkin", 0);
  skin.currentHair = store.getInt("currentHair", 0);
  skin.currentCloth = store.getInt("currentCloth", 0);
  for (size_t i = 0; i < skin.clothes.size(); ++i)
    if (flag(indexed("clothPurchased", i))) skin.clothes[i].purchased = true;

  playOptions::load(gs);
  gs.muteMusic = flag("muteMusic");
  gs.muteAudioEffects = flag("muteAudioEffects");
  int quality = store.getInt("graphicQuality", 2);
  if (quality >= 0 && quality <= 2) gs.glQuality = static_cast<graphicQuality>(quality);

  stats.totalScore = store.getInt("stats_totalScore", 0);
  stats.jumps = store.getInt("stats_jumps", 0);
  stats.doubleFlips = store.getInt("stats_doubleFlips", 0);
  stats.tripleFlips = store.getInt("stats_tripleFlips", 0);
  stats.mathes = store.getInt("stats_mathes", 0);
  stats.totalCoinsReceived = store.getInt("stats_totalCoinsReceived", 0);
  stats.falls = store.getInt("stats_falls", 0);

  updateContentPrice();
  getDeviceInfo();
  setResolution();
  if (!flag("firstTimeInTheGame")) firstTimeInTheGame();

  keepInside(skin.currentSkin, skin.skinMaterials.size());
  keepInside(skin.currentHair, skin.hairMaterials.size());
  keepInside(skin.currentCloth, skin.clothes.size());
  keepInside(currentLevel, tzGameData.levels.size());
  keepInside(dayTimeNumber, 2);
  keepLevelInside(stats.jumpPowerMax, kTopUpgradeLevel);
  keepLevelInside(stats.flipSpeedMax, kTopUpgradeLevel);
  keepLevelInside(stats.jumpPower, stats.jumpPowerMax);
  keepLevelInside(stats.flipSpeed, stats.flipSpeedMax);
  // The renderer draws at what the state holds, the first run's choice included.
  setQualityLevel(static_cast<int>(gs.glQuality));
}

void globalManager::updateContentPrice() {
  for (levelInfo& level : tzGameData.levels)
    level.unlockPrice = scaledPrice(priceFactor, level.unlockPrice);
  jumpUpgradePrice = scaledPrice(priceFactor, jumpUpgradePrice);
  flipSpeedUpdgradePrice = scaledPrice(priceFactor, flipSpeedUpdgradePrice);
  for (flipInfo& trick : tzGameData.stats.flips)
    trick.price = scaledPrice(priceFactor, trick.price);
}

void globalManager::getDeviceInfo() {
  settingsInfo& gs = tzGameData.gameSettings;
  gs.defaultScreenWidth = screen().width();
  gs.defaultScreenHeight = screen().height();
  // A screen that reports no width has no shape to classify.
  if (gs.defaultScreenWidth <= 0) return;
  float r = static_cast<float>(gs.defaultScreenHeight) / static_cast<float>(gs.defaultScreenWidth);
  if (r > 0.62f && r < 0.63f)
    gs.screenAspectRatio = "10/16";
  else if (r > 0.64f && r < 0.67f)
    gs.screenAspectRatio = "2/3";
  else if (r > 0.7f && r < 0.8f)
    gs.screenAspectRatio = "3/4";
  else if (r > 0.44f && r < 0.55f)
    gs.screenAspectRatio = "9/18";
}

void globalManager::setResolution() {
  const settingsInfo& gs = tzGameData.gameSettings;
  screen().setResolution(seventyPercent(gs.defaultScreenWidth),
                         seventyPercent(gs.defaultScreenHeight), true);
}

void globalManager::firstTimeInTheGame() {
  const bool wide = tzGameData.gameSettings.defaultScreenWidth >= 1300;
  tzGameData.gameSettings.glQuality = wide ? graphicQuality::normal : graphicQuality::low;
  // Both keys in one transaction: a kill between two writes could store the flag without the
  // quality, and this player would then run at the highest preset for good. The quality is
  // listed first, so even a store that wrote them one by one could never do that.
  settings().setInts({{"graphicQuality", wide ? 1 : 0}, {"firstTimeInTheGame", 1}});
}

void globalManager::describeState(Fields& f) {
  RF_FIELDS(f, tzGameData, currentLevel, dayTimeNumber, gameMode, levelPositionsInfo, isGlobalInit,
            priceFactor, jumpUpgradePrice, flipSpeedUpdgradePrice, audioEffectClips);
}

namespace {
const bool kResetListed = addStaticStateReset(&globalManager::resetForTests);
}

void globalManager::resetForTests() {
  priceFactor = 1.0f;
  jumpUpgradePrice = 30;
  flipSpeedUpdgradePrice = 30;
  tzGameData = gameData{};
  currentLevel = 0;
  dayTimeNumber = 0;
  levelPositionsInfo = SharedArray<levelPositions>{};
  gameMode = gameModeInfo::arcade;
  audioEffectClips = SharedArray<const AudioClip*>{};
  isGlobalInit = false;
}

}  // namespace rf
