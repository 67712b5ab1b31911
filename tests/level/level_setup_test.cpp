// The level driver's start-up and set-up of a position: facing, the second trick, the zone's
// width and place, the coin, the free mode's position buttons and the position-change rule; and
// what a level scene must hold to load at all.

#include <cmath>

#include "level/level_fixture.h"
#include "support/case_names.h"
#include "support/content_errors.h"

namespace rf::test {
namespace {

using LevelSetup = LevelFixture;

// Direction 1 puts the first position's side so that the hero starts facing "left" with a flip
// factor of -1; 0 gives "right" and 1. The table entry is rewritten before each load, because the
// start-up reads it then, and the hero copy must carry the same two values as the driver.
TEST_F(LevelSetup, StartUpFacesAwayFromTheSideOfTheFirstPosition) {
  for (int direction : {0, 1}) {
    positionTable()[0]["direction"] = direction;
    load();
    EXPECT_EQ(m->currentStartDirection, direction == 1 ? "left" : "right");
    EXPECT_EQ(m->currentFlipDirection, direction == 1 ? -1.0f : 1.0f);
    EXPECT_EQ(hero().startDirection, m->currentStartDirection);
    EXPECT_EQ(hero().flipDirection, m->currentFlipDirection);
  }
}

TEST_F(LevelSetup, StartUpCountsTheRunShowsTheChoicesAndStartsTheOverlayFade) {
  stats().mathes = 4;
  load();
  // The new count is read from the store and not from the stats, so this fails if the start-up
  // raises the number in memory without saving it: 4 before the load, 5 stored after it.
  EXPECT_EQ(log_.store.getInt("stats_mathes"), 5);
  EXPECT_EQ(time().timeScale(), 1.25f);
  EXPECT_EQ(m->scoreText->text, "0");
  EXPECT_EQ(m->coinCountText->text, "0");
  EXPECT_TRUE(shown(m->swapStanceButton));
  EXPECT_TRUE(shown(m->jumpButton));
  EXPECT_FALSE(shown(m->firstFlipButton));
  EXPECT_FALSE(shown(m->twoFlipButton));
  EXPECT_FALSE(shown(m->backPosBut)) << "arcade mode";
  EXPECT_TRUE(shown(m->gamePage));
  EXPECT_TRUE(m->hideLoadImage);
  // Speeds of the six tricks reach the template, and so every copy.
  auto& templ = *m->flipHero->getComponent<flipController>();
  // Six different speeds, so that an entry dropped or put in the wrong slot shows up.
  EXPECT_EQ(templ.speedFlip, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(hero().speedFlip, templ.speedFlip);
  // The overlay fades out in half a second of game time and is then hidden.
  frames(30);
  // Three things end together: the object is hidden, its alpha is exactly zero, and the flag that
  // was true right after the load is cleared.
  EXPECT_FALSE(shown(m->loadImage));
  EXPECT_EQ(m->loadImage->color.a, 0.0f);
  EXPECT_FALSE(m->hideLoadImage);
}

// The mode is set before load() because the start-up decides from it what to show. The score, coin
// and first end line are off here, and the back button, hidden in the arcade test above, is on.
TEST_F(LevelSetup, FreeModeHidesTheScoreAndOffersThePositionButtons) {
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  EXPECT_FALSE(shown(m->scoreText));
  EXPECT_FALSE(shown(m->coinCountText));
  EXPECT_TRUE(shown(m->backPosBut));
  EXPECT_TRUE(shown(m->nextPosBut));
  EXPECT_TRUE(shown("mainCanvasScaler/gamePage/gameSpeedButton"));
  EXPECT_FALSE(shown(m->levelCoinObject));
  EXPECT_FALSE(shown(&m->endLine0->object()));
}

// One set of unlocked tricks and what the second choice button must look like after the start-up.
// Trick 0 is not listed, so an empty list means that the basic trick is the sole one available.
struct SecondTrickCase {
  std::string name;
  std::vector<int> unlocked;  // besides trick 0
  // The trick number expected for the second button; with nothing else unlocked the driver holds
  // 49, which is no index into the six tricks.
  int twoFlip;
  bool interactable;
  bool indicators;
  float iconSize;  // of the second choice button's icon; 100 is the scene's own
};

class SecondTrick : public LevelFixture, public ::testing::WithParamInterface<SecondTrickCase> {};

TEST_P(SecondTrick, IsTheFirstUnlockedTrickAfterTheBasicOne) {
  const SecondTrickCase& c = GetParam();
  // The tricks are unlocked before the load, since the choice checked below is made during
  // start-up.
  for (int t : c.unlocked) unlockTricks({t});
  load();
  EXPECT_EQ(m->twoFlip, c.twoFlip);
  EXPECT_EQ(m->swapTwoFlipButton->interactable, c.interactable);
  EXPECT_EQ(m->swapTwoFlipButton->activeState, c.interactable) << "touchable now, not only later";
  // The indicators are expected on both buttons or on neither: on for tricks 2 and 4 together, off
  // when a single extra trick or none is unlocked.
  EXPECT_EQ(shown("mainCanvasScaler/gamePage/swapFirstFlipButton/indicator"), c.indicators);
  EXPECT_EQ(shown("mainCanvasScaler/gamePage/swapTwoFlipButton/indicator"), c.indicators);
  auto icon =
      object("mainCanvasScaler/gamePage/swapTwoFlipButton/icon").getComponent<RectTransform>();
  EXPECT_EQ(icon->sizeDelta, Vec2(c.iconSize));
}

// With 2 and 4 unlocked the lower number wins, so twoFlip is 2. The icon grows to 150 for tricks 3
// and 5, while 2 and 4 keep the scene's 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondTrick,
    ::testing::Values(SecondTrickCase{"none unlocked", {}, 49, false, false, 100},
                      SecondTrickCase{"tricks 2 and 4", {2, 4}, 2, true, true, 100},
                      SecondTrickCase{"trick 3 alone", {3}, 3, true, false, 150},
                      SecondTrickCase{"twist alone", {5}, 5, true, false, 150},
                      SecondTrickCase{"trick 4 alone", {4}, 4, true, false, 100}),
    byName);

// Bounds for the zone, the factor applied to it and the width that must result. The full width is
// rightX minus leftX, so -16 and -4 make 12.
struct ZoneWidthCase {
  std::string name;
  float leftX, rightX, factor;
  float width;
};

class ZoneWidth : public LevelFixture, public ::testing::WithParamInterface<ZoneWidthCase> {};

TEST_P(ZoneWidth, ShrinksWithTheFactorAndNeverBelowItsFloor) {
  const ZoneWidthCase& c = GetParam();
  positionTable()[0] = position(-2, c.leftX, c.rightX);
  load();
  // The factor can only be set after load(), which provides m and has already done one set-up. The
  // setLevel() calls below are the ones that use it.
  m->strickRangeFactor = c.factor;
  // The place of the zone is drawn at random, so one set-up could pass by luck; fifty draws make a
  // wrong range likely to show.
  for (int i = 0; i < 50; ++i) {
    m->setLevel();
    ASSERT_FLOAT_EQ(m->rangeEndPositions, c.width);
    const float x0 = m->endLine0->position().x, x1 = m->endLine1->position().x;
    EXPECT_EQ(x0, m->xMin);
    // The slack grows with the distance from the origin, because subtracting two large floats
    // loses digits: at x0 = -24 it is 0.00024.
    EXPECT_NEAR(x1 - x0, c.width, 1e-5f * std::fabs(x0));
    // Drawn between the bounds (in either order when the floor is wider than the bounds).
    const float lo = std::min(c.leftX, c.rightX - c.width),
                hi = std::max(c.leftX, c.rightX - c.width);
    // With bounds -16 and -4 and width 6 the left line may lie from -16 to -10, which keeps the
    // right line at or below -4. When the width equals the full 1, both limits are -6 and there is
    // a single valid place.
    EXPECT_GE(x0, lo);
    EXPECT_LE(x0, hi);
  }
}

// At factor 0.08 a full 8 would be 0.64 and is raised to 0.8, while a full 20 gives 1.6 and stays.
// A full 0.9 gives 0.8 even at factor 1, but a full 1 is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneWidth,
    ::testing::Values(ZoneWidthCase{"full 0.9 gives 0.8", -5.9f, -5, 1, 0.8f},
                      ZoneWidthCase{"full 12 at half gives 6", -16, -4, 0.5f, 6},
                      ZoneWidthCase{"full 1 stays 1", -6, -5, 1, 1},
                      ZoneWidthCase{"full 8 at the floor factor gives 0.8", -12, -4, 0.08f, 0.8f},
                      ZoneWidthCase{"full 20 at the floor factor gives 1.6", -24, -4, 0.08f, 1.6f}),
    byName);

// The coin's place is random, so the test works backwards from where it lies to the two numbers
// that describe it, the share of the way and the lift, and checks their ranges. The least lift is
// 1.5, or 3 for a dontRotate position; the greatest is 4 for both.
TEST_F(LevelSetup, TheCoinLiesOnThePathAndIsLiftedMoreOverADontRotatePosition) {
  for (bool dontRotate : {false, true}) {
    positionTable()[0] = position(-2, -12, -4, 1, false, dontRotate, 2, 0);
    load();
    const float minLift = dontRotate ? 3.0f : 1.5f;
    for (int i = 0; i < 100; ++i) {
      m->setLevel();
      ASSERT_TRUE(shown(m->levelCoinObject));
      const Vec3 p{-2, 2, 0};
      // The end is the far line of the zone as seen from p. Here p.x is -2 and the zone stays left
      // of -4, so the comparison is false and endLine0 is taken.
      const Vec3 end =
          p.x < m->endLine1->position().x ? m->endLine1->position() : m->endLine0->position();
      const Vec3 coinAt = m->levelCoinObject->transform().position();
      // r is the share of the way from p to the end at which the coin lies. With the end at x =
      // -10 and the coin at -6 it is 4 / 8 = 0.5.
      const float r = (p.x - coinAt.x) / (std::fabs(end.x) - std::fabs(p.x));
      // The lift is the height above the straight line from p to the end. With p.y = 2, an end at
      // height 0 and r = 0.5 the line is at 1, so a coin at 3 has a lift of 2.
      const float lift = coinAt.y - (p.y - r * (p.y - end.y));
      // The small slack covers rounding, as r and the lift are computed back from stored float
      // positions.
      EXPECT_GE(r, 0.3f - 1e-4f);
      EXPECT_LE(r, 0.8f + 1e-4f);
      EXPECT_GE(lift, minLift - 1e-4f) << "dontRotate " << dontRotate;
      EXPECT_LE(lift, 4.0f + 1e-4f);
      EXPECT_EQ(coinAt.z, 0);
    }
  }
}

// Each call seeds the generator and then does a whole load, so the start-up must make the same
// draws in the same order. The two calls below may run in either order, because neither relies on
// the other.
TEST_F(LevelSetup, TheSameSeedPlacesTheZoneAndCoinTheSame) {
  auto placement = [&] {
    random_.seed(7);
    load();
    return std::pair{m->xMin, m->levelCoinObject->transform().position()};
  };
  EXPECT_EQ(placement(), placement());
}

TEST_F(LevelSetup, EachSetUpReplacesTheHeroCopyAndPointsTheCamera) {
  load();
  // These references are kept across the next set-up to see that the old copy and its ragdoll are
  // really destroyed; a Ref then tests false.
  Ref<flipController> first = m->currentFlipController;
  Ref<Object> firstRagdoll = m->currentRagdollObject;
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->object().activeSelf());
  EXPECT_FALSE(m->flipHero->activeSelf()) << "the template stays inactive";
  // Addresses are compared, so the ragdoll must be the copy's own first child and not the
  // template's.
  EXPECT_EQ(&m->currentRagdollObject->transform(), &first->object().transform().child(0));
  m->setLevel();
  EXPECT_FALSE(first);
  EXPECT_FALSE(firstRagdoll);
  ASSERT_TRUE(m->currentFlipController);
  auto& cam = *object("Main Camera").getComponent<cameraController>();
  // The camera has to follow the new copy: a target left over from the first set-up would belong
  // to a destroyed hero.
  EXPECT_EQ(cam.target, hero().transformPart[1]);
  EXPECT_EQ(cam.targetOffset.z, -12);
  const float x0 = m->endLine0->position().x, x1 = m->endLine1->position().x;
  // This is the distance of the zone's middle from the origin. With lines at -10 and -4 the half
  // width is 3, -10 + 3 is -7, and the target's x is 7.
  EXPECT_FLOAT_EQ(cam.endPositionTarget.x,
                  std::fabs(x0 + std::fabs(std::fabs(x1) - std::fabs(x0)) * 0.5f));
}

// Two loads with different settings in one test, so the second also shows that nothing from the
// first sticks.
TEST_F(LevelSetup, TheScreenShapeAndSettingsReachTheCanvasTheFogAndTheSources) {
  auto& gs = globalManager::tzGameData.gameSettings;
  gs.screenAspectRatio = "9/18";
  gs.glQuality = graphicQuality::low;
  gs.muteMusic = true;
  // Fog is switched on by hand so that finding it off after the load proves that the low quality
  // did it.
  renderSettings().fog = true;
  load();
  EXPECT_EQ(m->mainCanvasScaler->referenceResolution, Vec2(2200, 1080));
  EXPECT_FALSE(renderSettings().fog);
  EXPECT_FALSE(m->audioSources[0]->thisAudioSource->mute);
  // Muting the music reaches source 2 and must leave source 0 audible.
  EXPECT_TRUE(m->audioSources[2]->thisAudioSource->mute);

  gs.screenAspectRatio = "10/16";
  gs.glQuality = graphicQuality::normal;
  // Switched on again because the first load turned it off; this way the check below tests that
  // normal quality leaves fog alone.
  renderSettings().fog = true;
  load();
  EXPECT_EQ(m->mainCanvasScaler->referenceResolution, Vec2(1280, 720));
  EXPECT_TRUE(renderSettings().fog);
}

struct PositionChangeCase {
  std::string name;
  int fromDirection, toDirection;
  bool fromBar, toBar;
  bool swaps;
};

class PositionChange : public LevelFixture,
                       public ::testing::WithParamInterface<PositionChangeCase> {};

// The facing is compared with what it was before the move, so the same checks serve a start on
// either side. Both the direction and the flip factor must swap, or neither.
TEST_P(PositionChange, SwapsTheFacingByTheSidesAndBars) {
  const PositionChangeCase& c = GetParam();
  positionTable() = {position(-2, -12, -4, c.fromDirection, c.fromBar),
                     position(-20, -30, -24, c.toDirection, c.toBar)};
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  const std::string before = m->currentStartDirection;
  const float flipBefore = m->currentFlipDirection;
  m->changeLevelPosition(true);
  EXPECT_EQ(m->currentLevelPosition, 1);
  EXPECT_EQ(m->currentStartDirection != before, c.swaps);
  EXPECT_EQ(m->currentFlipDirection != flipBefore, c.swaps);
  EXPECT_EQ(hero().startDirection, m->currentStartDirection) << "the next copy takes it";
}

// On the same side the facing swaps when one of the two positions has a bar; on the other side it
// swaps when neither has. So 0 to 0 with a bar swaps, and 0 to 1 with a bar does not.
INSTANTIATE_TEST_SUITE_P(
    Rule, PositionChange,
    ::testing::Values(PositionChangeCase{"same side with a bar", 0, 0, false, true, true},
                      PositionChangeCase{"same side from a bar", 1, 1, true, false, true},
                      PositionChangeCase{"same side no bar", 0, 0, false, false, false},
                      PositionChangeCase{"other side with a bar", 0, 1, true, false, false},
                      PositionChangeCase{"other side no bar", 1, 0, false, false, true}),
    byName);

// Four positions, numbered 0 to 3: back from 0 leads to 3, forward from 3 to 0, and the last step
// shows that ordinary counting goes on after the wrap.
TEST_F(LevelSetup, FreeModePositionButtonsWrapAroundTheTable) {
  positionTable() = {position(-2, -12, -4), position(-20, -30, -24), position(-40, -50, -44),
                     position(-60, -70, -64)};
  globalManager::gameMode = globalManager::gameModeInfo::free;
  load();
  m->changeLevelPosition(false);
  EXPECT_EQ(m->currentLevelPosition, 3);
  m->changeLevelPosition(true);
  EXPECT_EQ(m->currentLevelPosition, 0);
  m->changeLevelPosition(true);
  EXPECT_EQ(m->currentLevelPosition, 1);
}

TEST_F(LevelSetup, TheHeroTemplateWearsTheChosenOutfit) {
  auto addMaterial = [](const char* name) {
    auto mat = std::make_unique<Material>();
    mat->setName(name);
    // Ownership moves to the engine, and the plain pointer that comes back is what the skin tables
    // hold.
    return static_cast<const Material*>(engine::addAsset(std::move(mat)));
  };
  auto mesh = std::make_unique<Mesh>();
  mesh->setName("outfitMesh");
  const Mesh* outfitMesh = static_cast<const Mesh*>(engine::addAsset(std::move(mesh)));
  skinInfo& skin = stats().skinInf;
  // Two skins with the second chosen, so that a start-up ignoring the index would show skinA. No
  // hair index is set here; the list has a single entry.
  skin.skinMaterials = {addMaterial("skinA"), addMaterial("skinB")};
  skin.hairMaterials = {addMaterial("hairA")};
  skin.clothes = SharedArray<cloth>(2);
  skin.clothes[1].mat = addMaterial("outfitB");
  skin.clothes[1].mesh = outfitMesh;
  skin.currentSkin = 1;
  skin.currentCloth = 1;
  load();
  // The standing hero and its ragdoll have separate renderers, and both must be dressed, or the
  // outfit would change when one takes over from the other.
  for (const char* path : {"flipHero/mesh", "flipHero/ragdoll/ragdollMesh"}) {
    auto r = object(path).getComponent<SkinnedMeshRenderer>();
    // An ASSERT, since the lines below index the list. The order is skin, hair, outfit.
    ASSERT_EQ(r->materials.size(), 3u) << path;
    EXPECT_EQ(r->materials[0]->name(), "skinB");
    EXPECT_EQ(r->materials[1]->name(), "hairA");
    EXPECT_EQ(r->materials[2]->name(), "outfitB");
    EXPECT_EQ(r->sharedMesh, outfitMesh);
  }
}

// --- what a level scene must hold -------------------------------------------------------------

struct MissingCase {
  std::string name;
  std::string field;  // a driver field removed from the scene
};

class MissingObject : public LevelFixture, public ::testing::WithParamInterface<MissingCase> {};

// The field is removed before the load. FAIL() returns at once, so the checks in the handler run
// only when a ContentError was thrown; an exception of another type is not caught here and fails
// the test.
TEST_P(MissingObject, StopsTheLoadNamingWhatIsMissing) {
  driverFields().erase(GetParam().field);
  try {
    load();
    FAIL() << "loaded without " << GetParam().field;
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, ContentErrorKind::MissingKey);
    EXPECT_EQ(e.file, "scenes/level3.json");
    // The 14 is the driver's index among the scene's objects, so adding an object before it in the
    // fixture changes this path.
    EXPECT_EQ(e.place, "/objects/14/components/0/type") << "the driver's entry";
    EXPECT_NE(e.reason.find(GetParam().field), std::string::npos) << e.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, MissingObject,
                         ::testing::Values(MissingCase{"hero template", "flipHero"},
                                           MissingCase{"fall page", "fallPage"},
                                           MissingCase{"pause page", "pausePage"},
                                           MissingCase{"jump button", "jumpButton"},
                                           MissingCase{"left end line", "endLine0"},
                                           MissingCase{"right end line", "endLine1"},
                                           MissingCase{"audio sources", "audioSources"},
                                           MissingCase{"jump info lines", "jumpInfoText"},
                                           MissingCase{"coin", "levelCoinObject"},
                                           MissingCase{"overlay", "loadImage"},
                                           MissingCase{"speed label", "gameSpeedButText"}),
                         byName);

TEST_F(LevelSetup, APageWithoutTheIndexedChildrenStopsTheLoad) {
  auto& fallChildren = level["objects"][13]["children"][3]["children"];
  // The page is reached by index, so its name is checked before a child is cut; a reordered
  // fixture then stops here instead of damaging another page.
  ASSERT_EQ(level["objects"][13]["children"][3]["name"], "fallPage");
  // Leaves children 0 to 5, so the driver's use of child 6 is the first to fail.
  fallChildren.erase(6);
  try {
    load();
    FAIL() << "loaded a fall page of six children";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, ContentErrorKind::MissingKey);
    EXPECT_NE(e.reason.find("child 6 of fallPage"), std::string::npos) << e.reason;
  }
}

// The table's object is still there but holds no entries, so the error can point to its component
// in the scene file.
TEST_F(LevelSetup, AnEmptyPositionTableStopsTheLoad) {
  positionTable() = Json::array();
  try {
    load();
    FAIL() << "loaded a level without jump positions";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, ContentErrorKind::MissingKey);
    EXPECT_EQ(e.file, "scenes/level3.json");
    EXPECT_NE(e.place.find("/objects/0/components/0"), std::string::npos) << e.place;
  }
}

TEST_F(LevelSetup, ALevelWithoutAPositionTableStopsBeforeItsFirstSetUp) {
  // Removes the object that holds the table altogether. With no entry left to point to, the
  // error's place is the driver's name and not a path into the file.
  level["objects"].erase(0);
  try {
    load();
    FAIL() << "played a level without jump positions";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, ContentErrorKind::MissingKey);
    EXPECT_EQ(e.file, "scenes/level3.json");
    EXPECT_EQ(e.place, "levelManager");
  }
}

}  // namespace
}  // namespace rf::test
