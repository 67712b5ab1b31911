/*
 * Builds a small backdrop in code, has weatherManager dress it for day or night, and checks what
 * it wrote and how cloudSystem then moves the clouds. The fixture wires the objects and the
 * two-entry tables but runs no frame, so a test can still set globalManager::dayTimeNumber, move a
 * cloud or drop a reference before the components start. That day time is a static shared by the
 * whole process, which is why the fixture resets static state on both sides of a test. The last
 * suite skips the backdrop and loads a scene from text that has to be refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/content.h"
#include "platform/static_state.h"
#include "scenery/cloud_system.h"
#include "scenery/weather_manager.h"
#include "state/global_manager.h"
#include "support/case_names.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

constexpr Color kDayFog{0.7f, 0.8f, 0.9f, 1}, kNightFog{0.05f, 0.07f, 0.2f, 1};
constexpr Color kSun{1, 0.95f, 0.85f, 1}, kMoon{0.4f, 0.5f, 0.8f, 1};
constexpr Color kDayCloud{1, 1, 1, 0.9f}, kNightCloud{0.3f, 0.3f, 0.4f, 1};

// A backdrop as a level holds one: sky, light, stars and two clouds that drift under a
// cloudSystem.
class DayTimeTest : public test::WorldFixture {
 protected:
  DayTimeTest() {
    resetStaticState();
    daySky_.setName("daySky");
    nightSky_.setName("nightSky");
    light_ = world_.createObject("light")->addComponent<Light>();
    sky_ = world_.createObject("sky")->addComponent<SpriteRenderer>();
    stars_ = world_.createObject("stars");
    drift_ = world_.createObject("clouds");
    clouds_ = drift_->addComponent<cloudSystem>();
    for (int i = 0; i < 2; ++i) {
      Object* c = world_.createObject("cloud" + std::to_string(i), drift_);
      // The clouds start at x = 0 and x = 10, so the tests can tell one cloud's drift from the
      // other's.
      c->transform().setLocalPosition({10.0f * i, 30, 120});
      cloud_[i] = c->addComponent<SpriteRenderer>();
      clouds_->clouds.emplace_back(&c->transform());
    }
    weather_ = world_.createObject("weather")->addComponent<weatherManager>();
    weather_->dirLight = light_;
    weather_->skyRenderer = sky_;
    weather_->starsObjects = stars_;
    weather_->cloudRenderers = {cloud_[0], cloud_[1]};
    // The tables are indexed by the day time: entry 0 is day, entry 1 is night. Swapping two
    // entries in one table alone would mix the two looks.
    weather_->skySprites = {&daySky_, &nightSky_};
    weather_->fogColors = {kDayFog, kNightFog};
    weather_->lightColors = {kSun, kMoon};
    weather_->cloudColors = {kDayCloud, kNightCloud};
  }
  ~DayTimeTest() override {
    // The renderers point at the sprites held as members here, and members are destroyed before
    // the base class is. Clearing the scene first leaves nothing pointing at them.
    world_.clearScene();
    resetStaticState();
  }

  Vec3 cloudAt(int i) const { return cloud_[i]->transform().localPosition(); }

  Sprite daySky_, nightSky_;
  Light* light_ = nullptr;
  SpriteRenderer* sky_ = nullptr;
  Object* stars_ = nullptr;
  Object* drift_ = nullptr;
  cloudSystem* clouds_ = nullptr;
  SpriteRenderer* cloud_[2] = {};
  weatherManager* weather_ = nullptr;
};

struct DayTimeCase {
  const char* name;
  int dayTime;
  Color fog, light;
  bool night;
};

class DayTimeLook : public DayTimeTest, public ::testing::WithParamInterface<DayTimeCase> {};

TEST_P(DayTimeLook, TheStartAppliesTheStoredDayTimeOnce) {
  const DayTimeCase& c = GetParam();
  // This has to be set before the first frame, because the manager reads it when it starts.
  globalManager::dayTimeNumber = c.dayTime;
  frames(1);
  EXPECT_EQ(sky_->sprite, c.dayTime == 0 ? &daySky_ : &nightSky_);
  EXPECT_EQ(renderSettings().fogColor, c.fog);
  EXPECT_EQ(light_->color, c.light);
  EXPECT_EQ(stars_->activeSelf(), c.night);
  EXPECT_EQ(drift_->activeSelf(), !c.night) << "the cloud drift switches itself off at night";
  for (SpriteRenderer* cloud : cloud_) {
    EXPECT_EQ(cloud->object().activeSelf(), !c.night);
    if (!c.night) {
      EXPECT_EQ(cloud->color, kDayCloud);
    }
  }

  // Nothing reapplies it within the scene.
  globalManager::dayTimeNumber = 1 - c.dayTime;
  frames(3);
  EXPECT_EQ(light_->color, c.light);
  EXPECT_EQ(stars_->activeSelf(), c.night);
}

INSTANTIATE_TEST_SUITE_P(Times, DayTimeLook,
                         ::testing::Values(DayTimeCase{"day", 0, kDayFog, kSun, false},
                                           DayTimeCase{"night", 1, kNightFog, kMoon, true}),
                         test::namedBy([](const DayTimeCase& c) { return c.name; }));

TEST_F(DayTimeTest, ACloudExactlyAtTheLowerBoundStaysAndWrapsOnceBelowIt) {
  // At speed 2 a frame of 1 s moves a cloud 2 to the left and one of 0.25 s moves it 0.5, so cloud
  // 1 goes from 10 to 8 to 7.5.
  clouds_->defaultCloudSpeed = 2;
  cloud_[0]->transform().setLocalPosition({-298, 31, 125});
  frames(1, 1.0f);  // start and the first drift: -298 - 2 = -300, the bound itself
  EXPECT_EQ(cloudAt(0), Vec3(-300, 31, 125));
  EXPECT_EQ(cloudAt(1), Vec3(8, 30, 120));
  frames(1, 0.25f);  // -300.5: below the bound, back in at the upper one, height and depth kept
  EXPECT_EQ(cloudAt(0), Vec3(300, 31, 125));
  EXPECT_EQ(cloudAt(1), Vec3(7.5f, 30, 120));
}

TEST_F(DayTimeTest, TheDriftRunsOnGameTime) {
  // No speed is set, so the component's own applies: 0.5 s takes cloud 1 from 10 to 9.5, one unit
  // a second. Later 1 s at time scale 0.5 takes off another 0.5.
  frames(1, 0.5f);
  EXPECT_FLOAT_EQ(cloudAt(1).x, 9.5f);
  world_.clock().setTimeScale(0);  // paused, or held by the tutorial
  frames(20, 0.5f);
  EXPECT_FLOAT_EQ(cloudAt(1).x, 9.5f);
  world_.clock().setTimeScale(0.5f);
  frames(1, 1.0f);
  EXPECT_FLOAT_EQ(cloudAt(1).x, 9.0f);
}

TEST_F(DayTimeTest, AMissingReferenceOrADayTimeOutsideTheTablesLeavesTheSceneAsItIs) {
  weather_->skyRenderer = nullptr;
  // The empty entry comes first, so the check on cloud 1 shows that the loop goes on past it.
  weather_->cloudRenderers = {nullptr, cloud_[1]};
  globalManager::dayTimeNumber = 1;
  frames(1);
  EXPECT_EQ(light_->color, kMoon);
  EXPECT_FALSE(cloud_[1]->object().activeSelf());

  // A day time the tables hold no entry for changes nothing.
  Object* o = world_.createObject("second");
  auto* lamp = o->addComponent<Light>();
  auto* w = o->addComponent<weatherManager>();
  w->dirLight = lamp;
  w->lightColors = {kSun, kMoon};
  // Neither table entry has this colour, so a write from the table would show. Day time 2 is one
  // past the last index of a table of two.
  lamp->color = kNightCloud;
  globalManager::dayTimeNumber = 2;
  frames(1);
  EXPECT_EQ(lamp->color, kNightCloud);
}

class WeatherTables : public test::WorldFixture,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(WeatherTables, ATableWithoutAnEntryPerDayTimeStopsTheLoad) {
  // The parameter becomes the field's key and gets a list of one colour, one short of the two day
  // times.
  const std::string scene = std::string(R"({"objects": [{"name": "weather", "components": [
      {"type": "weatherManager", ")") + GetParam() + R"(": ["#102030"]}]}]})";
  try {
    loadSceneText("weather", scene);
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, ContentErrorKind::OutOfRange);
    EXPECT_EQ(e.file, "scenes/weather.json");
    EXPECT_NE(e.place.find("/objects/0/components/0"), std::string::npos) << e.place;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, WeatherTables,
                         ::testing::Values("fogColors", "lightColors", "cloudColors"),
                         test::namedBy([](const char* table) { return table; }));

}  // namespace
}  // namespace rf
