/*
 * Checks the start-up load of globalManager, which merges the object's own tables with the
 * integers in the settings store into static game state. A test first puts keys into store_ or a
 * size into screen_, then creates the manager, and finally reads the statics, the store and the
 * recorded resolutions. The load takes effect once until the statics are reset, so a test that
 * needs a second load calls resetStaticState in between. Parameterized suites cover the screen
 * width, stored quality, table index and aspect ratio cases.
 */
#include <gtest/gtest.h>

#include "engine/core/json_fields.h"
#include "state/game_state_fixture.h"
#include "support/case_names.h"

namespace rf {
namespace {

using Mode = globalManager::gameModeInfo;

// Tables the size of the real content: 6 levels, 6 tricks, 13 outfits, 8 + 8 colours, 11 clips.
void standardTables(globalManager& gm) {
  const int levelPrices[] = {0, 150, 400, 800, 1500, 2500};
  // The score of 99 must never survive a load: the stored best score replaces it, or 0 when the
  // key is absent, so a 99 in the result would mean the key was not read.
  for (int p : levelPrices) gm.levels.push_back(levelInfo{.score = 99, .unlockPrice = p});
  const int trickPrices[] = {0, 100, 250, 500, 900, 1500};
  for (size_t i = 0; i < 6; ++i) {
    // Filled in place, because a new globalManager already holds six trick entries; pushing would
    // make twelve.
    gm.defaultFlipInfo[i].price = trickPrices[i];
    gm.defaultFlipInfo[i].speed = 300.0f + 50.0f * static_cast<float>(i);
  }
  for (int i = 0; i < 13; ++i) gm.defaultClothes.push_back(cloth{.price = 100 * i});
  // Only the sizes of these three tables matter here. The first two bound the valid colour
  // indexes, 0 to 7.
  gm.defaultSkinMaterials.resize(8);
  gm.defaultHairMaterials.resize(8);
  gm.defaultAudioEffectClips.resize(11);
}

class GlobalManagerTest : public test::GameStateFixture {
 protected:
  // Store keys, screen size and price factor must be set before this call, since the load runs
  // while the object is created.
  globalManager* load() { return createGlobalManager(standardTables); }
  const statsData& stats() { return globalManager::tzGameData.stats; }
  const settingsInfo& gs() { return globalManager::tzGameData.gameSettings; }
};

TEST_F(GlobalManagerTest, EmptyStoreGivesTheNewPlayerAndWritesTheUnlockKeys) {
  globalManager* gm = load();
  const auto& d = globalManager::tzGameData;
  EXPECT_TRUE(globalManager::isGlobalInit);
  EXPECT_EQ(stats().coinCount, 0);
  EXPECT_EQ(stats().jumpPower, 1);
  EXPECT_EQ(stats().flipSpeed, 1);
  EXPECT_EQ(stats().jumpPowerMax, 1);
  EXPECT_EQ(stats().flipSpeedMax, 1);
  EXPECT_EQ(stats().skinInf.currentSkin, 0);
  EXPECT_EQ(stats().skinInf.currentHair, 0);
  EXPECT_EQ(stats().skinInf.currentCloth, 0);
  EXPECT_FALSE(gs().muteMusic);
  EXPECT_FALSE(gs().muteAudioEffects);
  EXPECT_TRUE(gs().captureFlip);
  EXPECT_FALSE(gs().jumpHelpCompleted);
  EXPECT_EQ(globalManager::currentLevel, 0);
  EXPECT_EQ(globalManager::dayTimeNumber, 0);
  EXPECT_EQ(globalManager::gameMode, Mode::arcade);
  // The default of -1 tells a missing key from a stored 0, so these two lines prove that the load
  // wrote the keys.
  EXPECT_EQ(store_.getInt("levelUnlocked0", -1), 1);
  EXPECT_EQ(store_.getInt("flipUnlocked0", -1), 1);

  ASSERT_EQ(d.levels.size(), 6u);
  ASSERT_EQ(stats().flips.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(d.levels[i].unlocked, i == 0) << "level " << i;
    EXPECT_EQ(d.levels[i].score, 0) << "the stored best score (absent: 0) replaces the table's";
    EXPECT_EQ(stats().flips[i].unlocked, i == 0) << "trick " << i;
  }
  // Outfit 0 is included: the load unlocks the first level and trick by itself, but an outfit
  // counts as purchased only through its table entry or its key.
  for (const cloth& c : stats().skinInf.clothes) EXPECT_FALSE(c.purchased);

  // Tables handed over: shared where they are shared, moved where they are moved.
  EXPECT_TRUE(stats().flips.sameAs(gm->defaultFlipInfo));
  EXPECT_TRUE(stats().skinInf.clothes.sameAs(gm->defaultClothes));
  EXPECT_TRUE(stats().skinInf.skinMaterials.sameAs(gm->defaultSkinMaterials));
  EXPECT_TRUE(stats().skinInf.hairMaterials.sameAs(gm->defaultHairMaterials));
  // A moved table leaves null behind in the object, so its contents can be reached only through
  // the statics afterwards.
  EXPECT_TRUE(gm->levels.isNull());
  EXPECT_TRUE(gm->defaultAudioEffectClips.isNull());
  EXPECT_EQ(globalManager::audioEffectClips.size(), 11u);
}

TEST(GlobalManagerTables, TheTrickTableIsMadeWithSixEntries) {
  // Built outside a world and never activated, so the six entries come from construction alone,
  // not from the load.
  globalManager gm;
  EXPECT_EQ(gm.defaultFlipInfo.size(), static_cast<size_t>(globalManager::flipCount));
}

struct FirstRunCase {
  int width;
  int expectedKey;
  graphicQuality expected;
};

class FirstRunTest : public GlobalManagerTest,
                     public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunTest, QualityFollowsTheScreenWidth) {
  screen_.w = GetParam().width;
  screen_.h = 800;
  // Starts the renderer at a level that none of the cases expects, so the last check passes only
  // if the load applied the chosen quality.
  setQualityLevel(2);
  load();
  EXPECT_EQ(store_.getInt("firstTimeInTheGame", -1), 1);
  EXPECT_EQ(store_.getInt("graphicQuality", -1), GetParam().expectedKey);
  EXPECT_EQ(gs().glQuality, GetParam().expected);
  EXPECT_EQ(qualityLevel(), static_cast<int>(GetParam().expected)) << "the renderer's level";
}

// 1299 and 1300 pin the boundary: from 1300 pixels up the first run picks normal, below it low.
// The height stays at 800 throughout, so the width alone decides, and even 2340 pixels does not
// give high.
INSTANTIATE_TEST_SUITE_P(Widths, FirstRunTest,
                         ::testing::Values(FirstRunCase{1300, 1, graphicQuality::normal},
                                           FirstRunCase{1299, 0, graphicQuality::low},
                                           FirstRunCase{2340, 1, graphicQuality::normal},
                                           FirstRunCase{800, 0, graphicQuality::low}),
                         test::namedBy([](const FirstRunCase& c) {
                           // The text is folded into a test name, so "1300 pixels wide" becomes
                           // "1300PixelsWide".
                           return std::to_string(c.width) + " pixels wide";
                         }));

TEST_F(GlobalManagerTest, StoredValuesAreLoaded) {
  // The values differ between neighbouring keys where they can, so that two swapped keys show up.
  // Setting firstTimeInTheGame to 1 keeps the first-run branch from choosing the quality.
  const std::pair<const char*, int> keys[] = {
      {"firstTimeInTheGame", 1}, {"coinCount", 1234},     {"jumpPower", 3},
      {"flipSpeed", 2},          {"jumpPowerMax", 4},     {"flipSpeedMax", 5},
      {"currentSkin", 7},        {"currentHair", 3},      {"currentCloth", 12},
      {"currentLevel", 5},       {"dayTimeNumber", 1},    {"jumpHelpCompleted", 1},
      {"muteMusic", 1},          {"muteAudioEffects", 1}, {"graphicQuality", 1},
      {"captureFlip", 0},        {"levelUnlocked3", 1},   {"levelScore3", 777},
      {"levelScore0", 12},       {"flipUnlocked4", 1},    {"clothPurchased12", 1},
      {"stats_totalScore", 10},  {"stats_jumps", 11},     {"stats_doubleFlips", 12},
      {"stats_tripleFlips", 13}, {"stats_mathes", 14},    {"stats_totalCoinsReceived", 15},
      {"stats_falls", 16},       {"levelUnlocked2", 7}};  // only exactly 1 is true
  for (auto [k, v] : keys) store_.setInt(k, v);
  load();
  const auto& d = globalManager::tzGameData;
  EXPECT_EQ(stats().coinCount, 1234);
  EXPECT_EQ(stats().jumpPower, 3);
  EXPECT_EQ(stats().flipSpeed, 2);
  EXPECT_EQ(stats().jumpPowerMax, 4);
  EXPECT_EQ(stats().flipSpeedMax, 5);
  EXPECT_EQ(stats().skinInf.currentSkin, 7);
  EXPECT_EQ(stats().skinInf.currentHair, 3);
  EXPECT_EQ(stats().skinInf.currentCloth, 12);
  EXPECT_EQ(globalManager::currentLevel, 5);
  EXPECT_EQ(globalManager::dayTimeNumber, 1);
  EXPECT_TRUE(gs().jumpHelpCompleted);
  EXPECT_TRUE(gs().muteMusic);
  EXPECT_TRUE(gs().muteAudioEffects);
  EXPECT_EQ(gs().glQuality, graphicQuality::normal);
  EXPECT_FALSE(gs().captureFlip);
  EXPECT_TRUE(d.levels[3].unlocked);
  EXPECT_FALSE(d.levels[2].unlocked);
  EXPECT_EQ(d.levels[3].score, 777);
  EXPECT_EQ(d.levels[0].score, 12);
  EXPECT_TRUE(stats().flips[4].unlocked);
  // Trick 3 has no key while trick 4 has one, which catches an index that is off by one. The
  // outfit checks on 12 and 11 do the same at the end of their table.
  EXPECT_FALSE(stats().flips[3].unlocked);
  EXPECT_TRUE(stats().skinInf.clothes[12].purchased);
  EXPECT_FALSE(stats().skinInf.clothes[11].purchased);
  EXPECT_EQ(stats().totalScore, 10);
  EXPECT_EQ(stats().jumps, 11);
  EXPECT_EQ(stats().doubleFlips, 12);
  EXPECT_EQ(stats().tripleFlips, 13);
  EXPECT_EQ(stats().mathes, 14);
  EXPECT_EQ(stats().totalCoinsReceived, 15);
  EXPECT_EQ(stats().falls, 16);
  EXPECT_EQ(store_.getInt("graphicQuality"), 1) << "not a first run: the quality key stays";
}

struct QualityCase {
  const char* name;
  bool present;
  int stored;
  graphicQuality expected;
};

class StoredQualityTest : public GlobalManagerTest,
                          public ::testing::WithParamInterface<QualityCase> {};

TEST_P(StoredQualityTest, OnlyTheThreeKnownValuesAreTaken) {
  store_.setInt("firstTimeInTheGame", 1);
  if (GetParam().present) store_.setInt("graphicQuality", GetParam().stored);
  // Puts the renderer at a level other than the expected one: 0 when normal (1) is expected, 1
  // when low (0) or high (2) is. A load that left the renderer alone would therefore fail.
  setQualityLevel(GetParam().expected == graphicQuality::normal ? 0 : 1);
  load();
  EXPECT_EQ(gs().glQuality, GetParam().expected);
  EXPECT_EQ(qualityLevel(), static_cast<int>(GetParam().expected)) << "the renderer's level";
  EXPECT_EQ(store_.hasKey("graphicQuality"), GetParam().present) << "the load writes no quality";
}

// A missing key and an unknown value fall back differently: absent gives high, while 5 and -1 give
// low.
INSTANTIATE_TEST_SUITE_P(Values, StoredQualityTest,
                         ::testing::Values(QualityCase{"absent", false, 0, graphicQuality::high},
                                           QualityCase{"low", true, 0, graphicQuality::low},
                                           QualityCase{"normal", true, 1, graphicQuality::normal},
                                           QualityCase{"high", true, 2, graphicQuality::high},
                                           QualityCase{"five", true, 5, graphicQuality::low},
                                           QualityCase{"negative", true, -1, graphicQuality::low}),
                         test::byName);

TEST_F(GlobalManagerTest, RecordingIsOnUnlessTheStoreSaysZero) {
  load();
  EXPECT_TRUE(gs().captureFlip);
  // Without this reset the second load would be skipped, because the statics already count as
  // initialized.
  resetStaticState();
  store_.setInt("captureFlip", 0);
  load();
  EXPECT_FALSE(gs().captureFlip);
}

// A stored 0 cannot lock what a table marks as unlocked; the store can only add to it. For level 0
// and trick 0, which the tables leave locked, the load overwrites the stored 0 with 1.
TEST_F(GlobalManagerTest, EntriesTheTablesMarkUnlockedStaySoWhateverTheStoreHolds) {
  store_.setInt("levelUnlocked2", 0);
  store_.setInt("flipUnlocked3", 0);
  store_.setInt("clothPurchased5", 0);
  store_.setInt("levelUnlocked0", 0);
  store_.setInt("flipUnlocked0", 0);
  createGlobalManager([](globalManager& gm) {
    standardTables(gm);
    gm.levels[2].unlocked = true;
    gm.defaultFlipInfo[3].unlocked = true;
    gm.defaultClothes[5].purchased = true;
  });
  EXPECT_TRUE(globalManager::tzGameData.levels[0].unlocked);
  EXPECT_TRUE(globalManager::tzGameData.levels[2].unlocked);
  EXPECT_TRUE(stats().flips[0].unlocked);
  EXPECT_TRUE(stats().flips[3].unlocked);
  EXPECT_TRUE(stats().skinInf.clothes[5].purchased);
  EXPECT_EQ(store_.getInt("levelUnlocked0"), 1);
  EXPECT_EQ(store_.getInt("flipUnlocked0"), 1);
}

TEST_F(GlobalManagerTest, ASecondGlobalManagerInTheSameProcessChangesNothing) {
  store_.setInt("coinCount", 50);
  store_.setInt("firstTimeInTheGame", 1);
  load();
  // Kept to compare identity later: sameAs tells whether the statics still refer to the same
  // tables, not merely to equal ones.
  auto levels = globalManager::tzGameData.levels;
  auto flips = globalManager::tzGameData.stats.flips;
  // A level run changes the state in memory; the menu is then entered again.
  globalManager::tzGameData.stats.coinCount = 80;
  globalManager::tzGameData.gameSettings.jumpHelpCompleted = true;
  globalManager::gameMode = Mode::free;
  globalManager::currentLevel = 2;
  // The coin count now has three values: 50 was loaded, 80 is in memory and 10 is in the store. A
  // repeated load would turn the 80 into 10.
  store_.setInt("coinCount", 10);
  // A second measurement would record 800 as the default width and add another resolution call;
  // the last two checks rule out both.
  screen_.w = 800;

  globalManager* second = createGlobalManager([](globalManager& gm) {
    standardTables(gm);
    // The seventh level sets this table apart from the six loaded first, and it must still be in
    // the object because nothing was moved out.
    gm.levels.push_back(levelInfo{});
  });
  EXPECT_EQ(stats().coinCount, 80);
  EXPECT_TRUE(gs().jumpHelpCompleted);
  EXPECT_EQ(globalManager::gameMode, Mode::free);
  EXPECT_EQ(globalManager::currentLevel, 2);
  EXPECT_TRUE(globalManager::tzGameData.levels.sameAs(levels));
  EXPECT_TRUE(globalManager::tzGameData.stats.flips.sameAs(flips));
  EXPECT_EQ(second->levels.size(), 7u) << "the second object keeps its own tables";
  EXPECT_EQ(screen_.resolutions.size(), 1u) << "the render resolution is set once per process";
  EXPECT_EQ(gs().defaultScreenWidth, 1920);
}

TEST_F(GlobalManagerTest, GameModeIsArcadeAtEveryStart) {
  // Set to the other mode first, so that the check proves the load itself writes arcade.
  globalManager::gameMode = Mode::free;
  load();
  EXPECT_EQ(globalManager::gameMode, Mode::arcade);
}

struct IndexCase {
  const char* key;
  int stored;
  int expected;
};

class OutOfTableIndexTest : public GlobalManagerTest,
                            public ::testing::WithParamInterface<IndexCase> {};

TEST_P(OutOfTableIndexTest, AnIndexOutsideItsTableIsUsedAsZeroAndTheKeyStays) {
  store_.setInt(GetParam().key, GetParam().stored);
  load();
  const std::string key = GetParam().key;
  const auto& skin = stats().skinInf;
  // The last branch takes whatever key is left, so a new key in the case list needs a branch of
  // its own or it will be compared with dayTimeNumber.
  int loaded = key == "currentSkin"    ? skin.currentSkin
               : key == "currentHair"  ? skin.currentHair
               : key == "currentCloth" ? skin.currentCloth
               : key == "currentLevel" ? globalManager::currentLevel
                                       : globalManager::dayTimeNumber;
  EXPECT_EQ(loaded, GetParam().expected);
  EXPECT_EQ(store_.getInt(GetParam().key), GetParam().stored);
}

// Cases sit on both sides of the limits set by standardTables: skin 7 of 8, outfit 12 of 13 and
// level 5 of 6 are kept, and the next number up becomes 0. The day time accepts 1 but not 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, OutOfTableIndexTest,
    ::testing::Values(IndexCase{"currentSkin", 8, 0}, IndexCase{"currentSkin", 7, 7},
                      IndexCase{"currentHair", -1, 0}, IndexCase{"currentHair", 100, 0},
                      IndexCase{"currentCloth", 13, 0}, IndexCase{"currentCloth", 12, 12},
                      IndexCase{"currentLevel", 6, 0}, IndexCase{"currentLevel", 5, 5},
                      IndexCase{"dayTimeNumber", 2, 0}, IndexCase{"dayTimeNumber", 1, 1}),
    test::namedBy([](const IndexCase& c) {
      // The sign is spelled out because caseName drops punctuation: -1 would otherwise read as 1.
      // This gives "currentHairMinus1".
      return std::string(c.key) + (c.stored < 0 ? " minus " : " ") +
             std::to_string(std::abs(c.stored));
    }));

TEST_F(GlobalManagerTest, PricesAreScaledInSinglePrecisionAndTruncated) {
  // Must come before the load, which scales the prices once as it takes over the tables.
  globalManager::priceFactor = 1.5f;
  createGlobalManager([](globalManager& gm) {
    standardTables(gm);
    gm.levels[1].unlockPrice = 401;    // 601.5
    gm.defaultFlipInfo[2].price = 33;  // 49.5
    gm.defaultClothes[3].price = 333;
  });
  const auto& levels = globalManager::tzGameData.levels;
  EXPECT_EQ(levels[0].unlockPrice, 0);
  // 401 * 1.5 is 601.5, and the fraction is cut off; rounding up would give 602. Likewise 33 * 1.5
  // is 49.5 and gives 49 below.
  EXPECT_EQ(levels[1].unlockPrice, 601);
  EXPECT_EQ(levels[5].unlockPrice, 3750);
  // Both upgrade prices start at 30, so the factor makes them 45.
  EXPECT_EQ(globalManager::jumpUpgradePrice, 45);
  EXPECT_EQ(globalManager::flipSpeedUpdgradePrice, 45);
  EXPECT_EQ(stats().flips[2].price, 49);
  EXPECT_EQ(stats().flips[5].price, 2250);
  EXPECT_EQ(stats().skinInf.clothes[3].price, 333) << "outfit prices are not scaled";
}

TEST_F(GlobalManagerTest, PricesStayAsTheyAreAtFactorOne) {
  load();
  EXPECT_EQ(globalManager::tzGameData.levels[4].unlockPrice, 1500);
  EXPECT_EQ(globalManager::jumpUpgradePrice, 30);
  EXPECT_EQ(stats().flips[1].price, 100);
}

struct ScreenCase {
  int width, height;
  const char* aspect;
  int renderWidth, renderHeight;
};

class ScreenTest : public GlobalManagerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, ScreenIsMeasuredClassifiedAndRenderedAtSeventyPercent) {
  screen_.w = GetParam().width;
  screen_.h = GetParam().height;
  load();
  EXPECT_EQ(gs().defaultScreenWidth, GetParam().width);
  EXPECT_EQ(gs().defaultScreenHeight, GetParam().height);
  EXPECT_EQ(gs().screenAspectRatio, GetParam().aspect);
  // Exactly one call is expected, and the assertion guards the element access below.
  ASSERT_EQ(screen_.resolutions.size(), 1u);
  EXPECT_EQ(screen_.resolutions[0].width, GetParam().renderWidth);
  EXPECT_EQ(screen_.resolutions[0].height, GetParam().renderHeight);
  EXPECT_TRUE(screen_.resolutions[0].fullScreen);
}

// Both sides are scaled by 0.7 and truncated: 1366x768 gives 956.2 and 537.6, hence 956x537. The
// aspect text is empty for a shape without a label, such as 1920x1080, and a 0x0 screen must load
// as well. The label need not be the exact ratio: 2340x1080 is 13 to 6 yet counts as "9/18".
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest,
                         ::testing::Values(ScreenCase{1920, 1080, "", 1344, 756},
                                           ScreenCase{2340, 1080, "9/18", 1638, 756},
                                           ScreenCase{1920, 1200, "10/16", 1344, 840},
                                           ScreenCase{1440, 1080, "3/4", 1008, 756},
                                           ScreenCase{1620, 1080, "2/3", 1134, 756},
                                           ScreenCase{1366, 768, "", 956, 537},
                                           ScreenCase{0, 0, "", 0, 0}),
                         test::namedBy([](const ScreenCase& c) {
                           return std::to_string(c.width) + "x" + std::to_string(c.height);
                         }));

// The dump of the statics: the sections' keys and the shared tables seen through them.
struct StateSection {
  // The writer works on an object with a describe method, while the state is static, so this empty
  // type only forwards the call.
  void describe(Fields& f) { globalManager::describeState(f); }
};

TEST_F(GlobalManagerTest, TheStateSectionDescribesTheStatics) {
  load();
  engine::PathRefCodec refs;
  engine::JsonFieldsWriter writer(refs);
  StateSection section;
  engine::Json j = writer.writeRecord(section);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // Sorted so that the comparison does not depend on the order in which the writer emits keys. The
  // list is exact: a static added to describeState must be added here too.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"audioEffectClips", "currentLevel", "dayTimeNumber",
                                            "flipSpeedUpdgradePrice", "gameMode", "isGlobalInit",
                                            "jumpUpgradePrice", "levelPositionsInfo", "priceFactor",
                                            "tzGameData"}));
  EXPECT_EQ(j["tzGameData"]["stats"]["flips"].size(), 6u);
  EXPECT_EQ(j["tzGameData"]["stats"]["flips"][0]["unlocked"], true);
  EXPECT_EQ(j["tzGameData"]["levels"][3]["unlockPrice"], 800);
  // The store is empty and the fixture's screen is 1920 wide, so the first run chose normal, which
  // is written as 1.
  EXPECT_EQ(j["tzGameData"]["gameSettings"]["glQuality"], 1);
  EXPECT_EQ(j["gameMode"], 0);
  EXPECT_EQ(j["audioEffectClips"].size(), 11u);
}

}  // namespace
}  // namespace rf
