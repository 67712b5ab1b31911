/*
 * Tests the small helpers that the services share: the two kinds of singleton, the object pool and
 * the localization table. The scene helpers run in a test world, where creating components and
 * running frames drives their start and removal. The localization tests write files into the
 * test's assets and call reload() on the process-wide JsonDataManager. That manager outlives each
 * test, so their fixture empties it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "services/common_const.h"
#include "services/json_data_manager.h"
#include "services/object_pool.h"
#include "services/singleton.h"
#include "support/case_names.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// A singleton whose constructor is private, so no code but the class itself and its friend can
// make one.
class Registry : public Singleton<Registry> {
 public:
  int made = 0;

 private:
  // Lets the base class reach the private constructor; without it Instance() would not compile.
  friend class Singleton<Registry>;
  Registry() { ++constructed; }

 public:
  // Static, so it counts constructions over the whole process and would reveal a second object.
  inline static int constructed = 0;
};

TEST(Singleton, MakesOneObjectOnFirstUseEvenWithAPrivateConstructor) {
  Registry& a = Registry::Instance();
  a.made = 7;
  EXPECT_EQ(&Registry::Instance(), &a);
  EXPECT_EQ(Registry::Instance().made, 7);
  EXPECT_EQ(Registry::constructed, 1);
  EXPECT_FALSE(CommonConst::Instance().isChinesization);
}

// A minimal component for trying the per-scene singleton, whose instance is registered when the
// component is added to an object.
class Director : public SceneSingleton<Director> {
  RF_COMPONENT(Director)
};

class UtilitiesTest : public test::WorldFixture {};

TEST_F(UtilitiesTest, ASecondSceneSingletonDestroysItsOwnObject) {
  Object* first = world_.createObject("first");
  auto* d1 = first->addComponent<Director>();
  EXPECT_EQ(Director::Instance(), d1);

  Object* second = world_.createObject("second");
  second->addComponent<Director>();
  // The newcomer's whole object is marked destroyed as soon as the component is added, before any
  // frame runs.
  EXPECT_TRUE(second->destroyed());
  EXPECT_FALSE(first->destroyed());
  EXPECT_EQ(Director::Instance(), d1);
  frames(1);
  // Checked again after a frame, because removing the rejected copy must not clear the
  // registration of the first.
  EXPECT_EQ(Director::Instance(), d1);

  // Once the registered one is gone the next one takes its place.
  world_.destroy(first);
  frames(1);
  EXPECT_EQ(Director::Instance(), nullptr);
  Object* third = world_.createObject("third");
  auto* d3 = third->addComponent<Director>();
  EXPECT_FALSE(third->destroyed());
  EXPECT_EQ(Director::Instance(), d3);
}

class ObjectPoolTest : public test::WorldFixture {
 protected:
  // Builds a pool and runs its start. With withTemplate false the coin object still exists but the
  // pool is not told of it.
  ObjectPool* makePool(int poolSize, bool withTemplate = true) {
    Object* templ = world_.createObject("coin");
    templ->setActive(false);
    Object* o = world_.createObject("pool");
    auto* pool = o->addComponent<ObjectPool>();
    // The size and the template must be set before the frame below, because start reads them to
    // fill the queue.
    pool->poolSize = poolSize;
    if (withTemplate) pool->template_ = templ;
    frames(1);  // start fills the pool
    return pool;
  }
  // Copies are children of the pool whether idle or handed out, so this counts both; objectQueue
  // holds the idle ones.
  size_t copies(ObjectPool* pool) { return pool->transform().childCount(); }
};

// The first ten requests empty the queue and the eleventh makes the pool grow by another poolSize:
// 10 + 10 = 20 copies, of which 20 - 11 = 9 stay idle.
TEST_F(ObjectPoolTest, APoolOfTenAskedElevenTimesHoldsTwentyCopiesNineIdle) {
  ObjectPool* pool = makePool(10);
  EXPECT_EQ(copies(pool), 10u);
  EXPECT_EQ(pool->objectQueue.size(), 10u);
  for (auto& c : pool->objectQueue) EXPECT_FALSE(c->activeSelf());

  std::vector<Object*> taken;
  for (int i = 0; i < 11; ++i) taken.push_back(pool->GetObjectFromPool());
  EXPECT_EQ(copies(pool), 20u);
  EXPECT_EQ(pool->objectQueue.size(), 9u);
  for (Object* o : taken) {
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(o->parent(), &pool->object());
  }
  // The set drops repeats, so a size of 11 proves that no copy was handed out twice.
  EXPECT_EQ(std::set<Object*>(taken.begin(), taken.end()).size(), 11u);

  pool->ReturnObjectToPool(taken[0]);
  EXPECT_FALSE(taken[0]->activeSelf());
  EXPECT_EQ(pool->objectQueue.size(), 10u);
  // A returned copy joins the back of the queue, behind the nine already idle.
  EXPECT_EQ(pool->objectQueue.back().get(), taken[0]);
  // Passing false hands the copy out still inactive, leaving the caller to activate it.
  EXPECT_FALSE(pool->GetObjectFromPool(false)->activeSelf());
}

TEST_F(ObjectPoolTest, CopiesDestroyedElsewhereAreNeverHandedOut) {
  ObjectPool* pool = makePool(2);
  // The front copy is the next to be handed out, so the pool has to discard it and give the
  // second. That empties the queue of two without a refill.
  world_.destroy(pool->objectQueue.front().get());
  Object* o = pool->GetObjectFromPool();
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->destroyed());
  EXPECT_TRUE(pool->objectQueue.empty());
}

TEST_F(ObjectPoolTest, WithoutATemplateItLogsThePoolsNameAndMakesNothing) {
  ::testing::internal::CaptureStderr();
  // Start runs inside makePool, so the capture of stderr has to begin before this call.
  ObjectPool* pool = makePool(10, /*withTemplate=*/false);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ObjectPool: no template set on pool"), std::string::npos) << err;
  EXPECT_EQ(copies(pool), 0u);
  EXPECT_EQ(pool->GetObjectFromPool(), nullptr);
}

TEST_F(ObjectPoolTest, APoolLargerThanAnySceneNeedsIsRefusedWhereTheSceneSaysIt) {
  // The scene loader finds component types by name, so the type must be registered before a scene
  // can mention it.
  registerComponentType<ObjectPool>();
  loadSceneText("fine", R"({"objects": [{"name": "pool", "components": [
      {"type": "ObjectPool", "poolSize": 10000}]}]})");
  try {
    // Two billion still fits a 32-bit int (the limit is 2147483647), so the refusal comes from the
    // range set for poolSize and not from overflow.
    loadSceneText("huge", R"({"objects": [{"name": "pool", "components": [
        {"type": "ObjectPool", "poolSize": 2000000000}]}]})");
    FAIL() << "a pool of two billion copies loaded";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, ContentErrorKind::OutOfRange);
    EXPECT_EQ(e.file, "scenes/huge.json");
    EXPECT_EQ(e.place, "/objects/0/components/0/poolSize");
  }
}

TEST_F(ObjectPoolTest, APoolOfSizeZeroHandsOutNothing) {
  ObjectPool* pool = makePool(0);
  // Growing by a poolSize of zero adds no copies, so the request ends in null even with a template
  // set.
  EXPECT_EQ(pool->GetObjectFromPool(), nullptr);
}

class LocalizationFileTest : public test::WorldFixture {
 protected:
  // The manager may not exist yet (its first load threw); with the files gone it loads empty.
  ~LocalizationFileTest() override {
    // The files go first: if Instance() has to create the manager here, it would read a bad file
    // again and throw out of a destructor, which ends the program.
    std::filesystem::remove_all(assets_.path() / "localization");
    engine::clearContentCache();
    JsonDataManager::Instance().LocalizationDic.clear();
  }
};

TEST_F(LocalizationFileTest, EveryFileOfTheFolderIsRead) {
  writeAsset("localization/menu.json",
             R"({"scenes": {"0": {"play": ["开始", "Play"]}, "3": {"x": ["甲", "X"]}}})");
  writeAsset("localization/level.json", R"({"scenes": {"0": {"retry": ["重试", "Retry"]}}})");
  // Not valid JSON, so the reload succeeds only if files of other types are skipped.
  writeAsset("localization/notes.txt", "not a table");
  auto& m = JsonDataManager::Instance();
  m.reload();
  ASSERT_NE(m.FindLocalizationText("play", 0), nullptr);
  EXPECT_EQ(*m.FindLocalizationText("play", 0), (std::vector<std::string>{"开始", "Play"}));
  EXPECT_EQ(m.FindLocalizationText("retry", 0)->at(1), "Retry");
  EXPECT_EQ(m.FindLocalizationText("x", 3)->at(1), "X");
  // Names are looked up within one scene id: "x" belongs to scene 3 and is not found from scene 0.
  EXPECT_EQ(m.FindLocalizationText("x", 0), nullptr);
  EXPECT_EQ(m.FindLocalizationText("play", 1), nullptr);
}

struct BadFileCase {
  const char* name;
  const char* text;
  // The beginning of the expected place; a syntax error is located by line, the other errors by a
  // path into the JSON.
  const char* place;
  ContentErrorKind kind;
};

class BadLocalizationFileTest : public LocalizationFileTest,
                                public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadLocalizationFileTest, ErrorNamesTheFileThePlaceAndTheReason) {
  // Fetched before the bad file is written, so that creating the manager cannot throw outside the
  // try block.
  auto& m = JsonDataManager::Instance();
  m.LocalizationDic[0]["kept"] = {"留", "Kept"};
  writeAsset("localization/menu.json", GetParam().text);
  try {
    m.reload();
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file, "localization/menu.json");
    // rfind with position 0 tests for a prefix, so more detail may follow the expected place.
    EXPECT_EQ(std::string(e.place).rfind(GetParam().place, 0), 0u) << e.place;
    EXPECT_EQ(e.kind, GetParam().kind) << e.what();
  }
  EXPECT_NE(m.FindLocalizationText("kept", 0), nullptr) << "a failed reload keeps the table";
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadLocalizationFileTest,
    ::testing::Values(BadFileCase{"NotJson", "{\"scenes\": {\"0\": {\"play\": [\"a\", \n\"b\"",
                                  "line 2", ContentErrorKind::Malformed},
                      BadFileCase{"NotAnObject", "[1, 2]", "/", ContentErrorKind::WrongType},
                      BadFileCase{"NoScenes", "{}", "/scenes", ContentErrorKind::WrongType},
                      BadFileCase{"UnknownKey", R"({"scenes": {}, "scene": {}})", "/scene",
                                  ContentErrorKind::UnknownKey},
                      BadFileCase{"SceneIdNotANumber", R"({"scenes": {"menu": {}}})",
                                  "/scenes/menu", ContentErrorKind::WrongType},
                      BadFileCase{"EntryNotAnArray", R"({"scenes": {"0": {"play": "Play"}}})",
                                  "/scenes/0/play", ContentErrorKind::WrongType},
                      BadFileCase{"TextNotAString", R"({"scenes": {"0": {"play": ["开始", 5]}}})",
                                  "/scenes/0/play/1", ContentErrorKind::WrongType}),
    test::byName);

TEST_F(LocalizationFileTest, ANameDefinedTwiceWithOtherWordingIsAnError) {
  writeAsset("localization/a.json", R"({"scenes": {"0": {"play": ["开始", "Play"]}}})");
  writeAsset("localization/b.json", R"({"scenes": {"0": {"play": ["玩", "Go"]}}})");
  try {
    // Instance() is inside the try as well, because the manager's first creation loads the folder
    // and can throw the same error.
    JsonDataManager::Instance().reload();
    FAIL() << "no error";
  } catch (const ContentError& e) {
    // The blame falls on b.json, the second file to define the name, and the reason points back to
    // a.json.
    EXPECT_EQ(e.file, "localization/b.json");
    EXPECT_EQ(e.place, "/scenes/0/play");
    EXPECT_EQ(e.kind, ContentErrorKind::Duplicate);
    EXPECT_NE(e.reason.find("localization/a.json"), std::string::npos) << "names the first file";
  }
}

// Repeating a name is allowed as long as the texts are identical, so files may share common
// entries.
TEST_F(LocalizationFileTest, ANameGivenTheSameWordingByTwoFilesIsRead) {
  writeAsset("localization/a.json", R"({"scenes": {"0": {"back": ["返回", "Back"]}}})");
  writeAsset("localization/b.json", R"({"scenes": {"0": {"back": ["返回", "Back"]}}})");
  auto& m = JsonDataManager::Instance();
  m.reload();
  ASSERT_NE(m.FindLocalizationText("back", 0), nullptr);
  EXPECT_EQ(m.FindLocalizationText("back", 0)->at(1), "Back");
}

}  // namespace
}  // namespace rf
