/*
 * Loads small scenes from JSON text into a test world and checks the behaviour that game scripts
 * build on, from callback order and deferred calls to copies, lookup and load errors. Probe
 * components append their callbacks to the fixture's log through gLog, and take() empties that
 * log, so an expectation covers what happened since the last take(). Game time moves when a test
 * calls frames(), with or without an explicit frame length. SceneErrors reuses the fixture for a
 * table of broken scenes and compares the error's file, place and kind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/case_names.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// Probes are built by the scene loader from their type name, so they find the log through this
// pointer. Null turns logging off.
std::vector<std::string>* gLog = nullptr;

// Logs every callback as "name.callback".
class Probe : public Component {
  RF_COMPONENT(Probe)
 public:
  // Only "ping" is registered here, so a message named after a callback such as update finds no
  // method and sendMessage returns false.
  Probe() { registerMethod("ping", [this](const std::string& v) { lastMessage = v; }); }
  // These names are the keys a scene may set on a Probe; a misspelt one such as "lable" fails the
  // load as UnknownKey. lastMessage is not among them, so a scene cannot set it.
  void describe(Fields& f) override {
    f.field("label", label);
    f.field("peer", peer);
    f.field("peerProbe", peerProbe);
    f.field("numbers", numbers);
  }
  void awake() override { log("awake"); }
  void onEnable() override { log("onEnable"); }
  void start() override { log("start"); }
  void fixedUpdate() override { log("fixedUpdate"); }
  void update() override { log("update"); }
  void lateUpdate() override { log("lateUpdate"); }
  void onDisable() override { log("onDisable"); }
  void onDestroy() override { log("onDestroy"); }

  std::string label;
  Ref<Object> peer;
  Ref<Probe> peerProbe;
  std::vector<int> numbers;
  std::string lastMessage;

 private:
  void log(const char* what) {
    if (gLog) gLog->push_back((label.empty() ? name() : label) + "." + what);
  }
};

class WorldTest : public test::WorldFixture {
 protected:
  WorldTest() {
    registerComponentType<Probe>();
    gLog = &log_;
  }
  // This body runs before log_ is destroyed and before the base fixture tears down, so a callback
  // fired during teardown meets a null gLog rather than a dangling one.
  ~WorldTest() override { gLog = nullptr; }
  // Hands over the entries so far and leaves an empty log behind, so two calls in a row return
  // them once.
  std::vector<std::string> take() { return std::exchange(log_, {}); }
  std::vector<std::string> log_;
};

TEST_F(WorldTest, SceneLoadWakesEveryObjectAfterAllExistThenRunsTheFrameInOrder) {
  loadSceneText("s", R"({"objects": [
    {"name": "a", "components": [{"type": "Probe", "peerProbe": "@b"}]},
    {"name": "b", "components": [{"type": "Probe"}]},
    {"name": "sleeper", "active": false, "components": [{"type": "Probe"}]}]})");
  EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
  Probe* a = world_.find("a")->getComponent<Probe>();
  ASSERT_TRUE(a->peerProbe);
  EXPECT_EQ(&a->peerProbe->object(), world_.find("b"));

  frames(1, 0.02f);  // exactly one fixed step
  // Each phase finishes for both objects before the next phase begins, and start comes ahead of
  // the first fixed step.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "b.start", "a.fixedUpdate",
                                              "b.fixedUpdate", "a.update", "b.update",
                                              "a.lateUpdate", "b.lateUpdate"}));
  // An inactive object wakes when it is first activated, and starts on the next frame.
  world_.findIncludingInactive("sleeper")->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"sleeper.awake", "sleeper.onEnable"}));
  world_.findIncludingInactive("sleeper")->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"sleeper.onDisable"}));
}

TEST_F(WorldTest, FixedStepsFollowGameTimeAndStopAtTimeScaleZero) {
  loadSceneText("s", R"({"objects": [{"name": "a", "components": [{"type": "Probe"}]}]})");
  // Counting also drains the log, so each call gives the fixed steps since the previous one.
  auto fixedSteps = [&] {
    auto l = take();
    return std::count(l.begin(), l.end(), "a.fixedUpdate");
  };
  frames(1, 0.1f);
  EXPECT_EQ(fixedSteps(), 5);
  world_.clock().setTimeScale(0.5f);
  frames(1, 0.08f);  // 0.04 s of game time
  EXPECT_EQ(fixedSteps(), 2);
  world_.clock().setTimeScale(0);
  frames(10, 0.1f);
  EXPECT_EQ(fixedSteps(), 0);
  EXPECT_FLOAT_EQ(time().deltaTime(), 0.0f);
  world_.clock().setTimeScale(1);
  frames(1, 5.0f);  // a stall is capped, not caught up
  // 5 s would be 250 steps of 0.02 s; the cap bounds the work of one frame.
  EXPECT_EQ(fixedSteps(), engine::Clock::kMaxStepsPerFrame);
  frames(1, 0.02f);
  // The time beyond the cap was dropped: had it been kept, this short frame would run more than
  // its one step.
  EXPECT_EQ(fixedSteps(), 1);
  frames(1, std::nan(""));  // no time at all
  frames(1, -1.0);
  // A NaN or negative frame length adds no game time, so the two frames together give no step.
  EXPECT_EQ(fixedSteps(), 0);
}

TEST_F(WorldTest, DeferredCallsRunInGameTimeAreCancelledByNameAndDieWithTheirObject) {
  loadSceneText("s", R"({"objects": [{"name": "a", "components": [{"type": "Probe"}]},
                                     {"name": "b", "components": [{"type": "Probe"}]}]})");
  Probe* a = world_.find("a")->getComponent<Probe>();
  Probe* b = world_.find("b")->getComponent<Probe>();
  std::vector<std::string> ran;
  a->invoke("first", 0.5f, [&] { ran.push_back("first"); });
  a->invoke("second", 0.2f, [&] { ran.push_back("second"); });
  a->invoke("cancelled", 0.1f, [&] { ran.push_back("cancelled"); });
  // This call belongs to b and is still pending when b is destroyed, so it must never reach ran.
  b->invoke("orphan", 0.1f, [&] { ran.push_back("orphan"); });
  a->cancelInvoke("cancelled");
  world_.destroy(world_.find("b"));
  EXPECT_TRUE(a->isInvoking("first"));

  world_.clock().setTimeScale(0);
  // Default frames are 1/60 s, as 15 of them make 0.25 s, so this is 2 s of real time, longer than
  // every delay above.
  frames(120);
  EXPECT_TRUE(ran.empty()) << "time scale 0 freezes deferred calls";
  world_.clock().setTimeScale(1);
  frames(15);  // 0.25 s
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
  frames(20);
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
  EXPECT_FALSE(a->isInvoking("first"));
}

// Calls due together run in due order, then in the order they were scheduled; one that an
// earlier call of the same batch cancels does not run.
TEST_F(WorldTest, DeferredCallsDueTogetherRunInOrderAndACancelledOneDoesNot) {
  loadSceneText("s", R"({"objects": [{"name": "a", "components": [{"type": "Probe"}]}]})");
  Probe* a = world_.find("a")->getComponent<Probe>();
  std::vector<std::string> ran;
  // This one and "cancelled" fall due at the same moment, and this was scheduled earlier, so its
  // cancel arrives while the other already waits in the same batch.
  a->invoke("second", 0.1f, [&] {
    ran.push_back("second");
    a->cancelInvoke("cancelled");
  });
  a->invoke("first", 0.05f, [&] { ran.push_back("first"); });
  a->invoke("cancelled", 0.1f, [&] { ran.push_back("cancelled"); });
  a->invoke("third", 0.1f, [&] { ran.push_back("third"); });
  // One frame of 0.2 s passes every due time at once, so the calls form a single batch.
  frames(1, 0.2f);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(WorldTest, RefsReadEmptyOnceTheTargetIsDestroyed) {
  loadSceneText("s", R"({"objects": [{"name": "root", "children": [
      {"name": "child", "components": [{"type": "Probe"}]}]}]})");
  Object* root = world_.find("root");
  Ref<Object> child = world_.find("root/child");
  Ref<Probe> probe = child->getComponent<Probe>();
  Ref<Transform> tr = &child->transform();
  ASSERT_TRUE(child && probe && tr);
  take();
  world_.destroy(root);
  // Refs to the child, its component and its transform read empty at once, although the child is
  // freed at the next frame.
  EXPECT_FALSE(child);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(tr);
  EXPECT_EQ(world_.find("root"), nullptr);
  // Destruction has two parts: onDisable runs inside destroy(), onDestroy waits for the next
  // frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"child.onDisable"}));
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"child.onDestroy"}));
  EXPECT_TRUE(world_.rootObjects().empty());

  // A destroyed component leaves its object alone.
  Object* o = world_.createObject("o");
  Ref<Probe> p = o->addComponent<Probe>();
  world_.destroy(p.get());
  // The Ref is empty straight away, but the object's component list is checked after a frame, when
  // the removal has been carried out.
  EXPECT_FALSE(p);
  frames(1);
  EXPECT_TRUE(o->components().empty());
}

TEST_F(WorldTest, InstantiateCopiesFieldsAndRemapsReferencesIntoTheCopy) {
  loadSceneText("s", R"({"objects": [
    {"name": "outside"},
    {"name": "template", "active": false, "tag": "hero", "children": [
      {"name": "arm", "transform": {"position": [1, 2, 3], "euler": [0, 90, 0]},
       "components": [{"type": "Probe", "label": "arm", "peer": "@outside",
                       "peerProbe": "@template/hand", "numbers": [1, 2, 3]}]},
      {"name": "hand", "components": [{"type": "Probe", "label": "hand"}]}]}]})");
  Object* templ = world_.findIncludingInactive("template");
  EXPECT_TRUE(take().empty()) << "an inactive template never wakes";
  Object* parent = world_.createObject("parent");
  Object* copy = world_.instantiate(*templ, parent);
  // The copy keeps the template's inactive flag, so nothing wakes until it is shown.
  EXPECT_TRUE(take().empty());
  copy->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"arm.awake", "arm.onEnable", "hand.awake",
                                              "hand.onEnable"}));
  EXPECT_EQ(copy->tag(), "hero");
  EXPECT_EQ(copy->path(), "parent/template");
  Probe* arm = copy->findChild("arm")->getComponent<Probe>();
  EXPECT_EQ(arm->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(arm->peer.get(), world_.find("outside")) << "outside references stay";
  EXPECT_EQ(&arm->peerProbe->object(), copy->findChild("hand")) << "inside references remap";
  EXPECT_NEAR(copy->findChild("arm")->transform().localEulerAngles().y, 90, 1e-3);
}

// Numbers set by code on a template (a driver tuning the hero before each copy) reach the copy
// bit for bit, however many digits they take.
class Tuned : public Component {
  RF_COMPONENT(Tuned)
 public:
  float speed = 0;
  Vec3 point{0};
  std::vector<float> factors;
  void describe(Fields& f) override { RF_FIELDS(f, speed, point, factors); }
};

TEST_F(WorldTest, InstantiateCopiesFloatsExactly) {
  registerComponentType<Tuned>();
  Object* templ = world_.createObject("template");
  Tuned* t = templ->addComponent<Tuned>();
  t->speed = 0.1f * 3.0f;  // 0.300000012, not 0.3f
  // Mixed magnitudes that short decimal text would not reproduce; a copy that went through rounded
  // text would fail the exact comparisons below.
  t->point = {1.0f / 3.0f, 123456.789f, -2.7182817e-20f};
  t->factors = {6.0000005f, 1e-7f};
  Ref<Tuned> c = world_.instantiate(*templ)->getComponent<Tuned>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->speed, t->speed);
  EXPECT_EQ(c->point, t->point);
  EXPECT_EQ(c->factors, t->factors);
}

TEST_F(WorldTest, PrefabsAreIncludedByNameWithOverrides) {
  writeAsset("prefabs/dummy.json", R"({"name": "dummy", "components": [{"type": "Probe",
      "label": "root", "peerProbe": "@part"}],
      "children": [{"name": "part", "components": [{"type": "Probe", "label": "part"}]}]})");
  // Both instances rename the prefab. The first also moves it; the second changes the root's label
  // through its components entry and switches off a child through overrides, keyed by the child's
  // name.
  loadSceneText("s", R"({"objects": [
    {"prefab": "dummy", "name": "first", "transform": {"position": [5, 0, 0]}},
    {"prefab": "dummy", "name": "second", "components": [{"type": "Probe", "label": "over"}],
     "overrides": {"part": {"active": false}}}]})");
  Object* first = world_.find("first");
  Object* second = world_.find("second");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->transform().position().x, 5);
  EXPECT_EQ(second->getComponent<Probe>()->label, "over");
  EXPECT_FALSE(second->findChild("part")->activeSelf());
  // Both instances own a child called part, and "@part" resolves inside the instance that holds
  // the reference.
  EXPECT_EQ(&first->getComponent<Probe>()->peerProbe->object(), first->findChild("part"));
  // A prefab also serves as a template for instantiate.
  Object* third = world_.instantiate(*world_.prefab("dummy"));
  EXPECT_TRUE(third->activeInHierarchy());
  // Three instances of two objects each; the prefab that served as template is not counted.
  EXPECT_EQ(world_.allObjects().size(), 6u);
}

TEST_F(WorldTest, FreeingAParentFreesItsChildrenInOrderBeforeIt) {
  loadSceneText("s", R"({"objects": [{"name": "keep"},
    {"name": "p", "components": [{"type": "Probe"}], "children": [
      {"name": "a", "components": [{"type": "Probe"}]},
      {"name": "b", "components": [{"type": "Probe"}]},
      {"name": "c", "components": [{"type": "Probe"}]}]},
    {"name": "q", "components": [{"type": "Probe"}]}]})");
  frames(1);
  take();
  // q is destroyed before p although it stands later in the scene, so the expected log follows the
  // order of the destroy calls.
  world_.destroy(world_.find("q"));
  world_.destroy(world_.find("p"));
  frames(1);
  std::vector<std::string> destroyed;
  for (const std::string& e : take())
    if (e.ends_with(".onDestroy")) destroyed.push_back(e);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"q.onDestroy", "a.onDestroy", "b.onDestroy",
                                                 "c.onDestroy", "p.onDestroy"}));
  ASSERT_EQ(world_.rootObjects().size(), 1u);
  EXPECT_EQ(world_.rootObjects()[0]->name(), "keep");
  EXPECT_EQ(world_.allObjects().size(), 1u);
}

TEST_F(WorldTest, FindByNamePathAndTag) {
  loadSceneText("s", R"({"objects": [
    {"name": "Canvas", "children": [{"name": "gamePage", "active": false, "children": [
      {"name": "scoreText", "tag": "score"}]}]},
    {"name": "plt", "tag": "plt0"}]})");
  EXPECT_EQ(world_.find("scoreText"), nullptr) << "inactive objects are not found by name";
  Object* score = world_.findIncludingInactive("Canvas/gamePage/scoreText");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->path(), "Canvas/gamePage/scoreText");
  EXPECT_EQ(world_.findWithTag("plt0"), world_.find("plt"));
  // scoreText is hidden by its inactive parent, and tag lookup skips it just as name lookup does.
  EXPECT_EQ(world_.findWithTag("score"), nullptr);
  world_.findIncludingInactive("Canvas/gamePage")->setActive(true);
  EXPECT_EQ(world_.find("scoreText"), score);
  EXPECT_EQ(world_.findAllWithTag("score").size(), 1u);
}

TEST_F(WorldTest, MessagesReachOnlyRegisteredMethods) {
  loadSceneText("s", R"({"objects": [{"name": "a", "components": [{"type": "Probe"}]}]})");
  EXPECT_TRUE(world_.sendMessage("a", "ping", "hello"));
  EXPECT_EQ(world_.find("a")->getComponent<Probe>()->lastMessage, "hello");
  EXPECT_FALSE(world_.sendMessage("a", "update", ""));
  EXPECT_FALSE(world_.sendMessage("nobody", "ping", ""));
  world_.postMessage("a", "ping", "later");
  // A posted message waits for the next frame, so the old text still stands here.
  EXPECT_EQ(world_.find("a")->getComponent<Probe>()->lastMessage, "hello");
  frames(1);
  EXPECT_EQ(world_.find("a")->getComponent<Probe>()->lastMessage, "later");
}

TEST_F(WorldTest, TransformsComposeAndRotateAboutPoints) {
  Object* p = world_.createObject("p");
  Object* c = world_.createObject("c", p);
  p->transform().setPosition({1, 0, 0});
  p->transform().setEulerAngles({0, 90, 0});
  c->transform().setLocalPosition({0, 0, 1});
  // +z turned 90 degrees about y is +x.
  EXPECT_NEAR(c->transform().position().x, 2, 1e-5);
  EXPECT_NEAR(c->transform().position().z, 0, 1e-5);
  // Detaching keeps the world pose: the local position changes from (0, 0, 1) to (2, 0, 0) and the
  // local turn takes over the parent's 90 degrees.
  c->transform().setParent(nullptr);
  EXPECT_NEAR(c->transform().position().x, 2, 1e-5);
  EXPECT_NEAR(c->transform().eulerAngles().y, 90, 1e-3);
  // 90 degrees about z through the origin takes (2, 0, 0) to (0, 2, 0).
  c->transform().rotateAround({0, 0, 0}, {0, 0, 1}, 90);
  EXPECT_NEAR(c->transform().position().y, 2, 1e-5);
  EXPECT_NEAR(c->transform().position().x, 0, 1e-5);
  Vec3 up = c->transform().up();
  EXPECT_NEAR(glm::length(up), 1, 1e-5);
}

// place has two forms: line and column for text that does not parse, and a path of keys and
// zero-based indices for a fault in parsed content.
struct BadScene {
  const char* name;
  const char* json;
  const char* place;
  ContentErrorKind kind;
};

// Deriving from WorldTest registers Probe, so rows that use it fail for their intended reason and
// not for an unknown type.
class SceneErrors : public WorldTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrors, NameTheFileThePlaceAndTheReason) {
  const BadScene& c = GetParam();
  try {
    loadSceneText("bad", c.json);
    FAIL() << "loaded a bad scene: " << c.name;
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file, "scenes/bad.json");
    EXPECT_EQ(e.place, c.place) << e.what();
    EXPECT_EQ(e.kind, c.kind) << e.what();
  }
  EXPECT_TRUE(world_.rootObjects().empty()) << "a failed load leaves nothing behind";
}

// The first row's column is one-based: in its second line the closing brace, found where a value
// should be, is the twelfth character. In the paths, /objects/0/components/0/numbers/1 is the
// second number of the first component of the first object, the text "two".
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrors,
    ::testing::Values(
        BadScene{"syntax", "{\"objects\": [\n  {\"name\": }]}", "line 2, column 12",
                 ContentErrorKind::Malformed},
        BadScene{"unknown type",
                 R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
                 "/objects/0/components/0/type", ContentErrorKind::UnknownName},
        BadScene{"unknown field",
                 R"({"objects": [{"name": "a", "components": [{"type": "Probe", "lable": "x"}]}]})",
                 "/objects/0/components/0/lable", ContentErrorKind::UnknownKey},
        BadScene{
            "wrong type",
            R"({"objects": [{"name": "a", "components": [{"type": "Probe", "numbers": [1, "two"]}]}]})",
            "/objects/0/components/0/numbers/1", ContentErrorKind::WrongType},
        BadScene{
            "missing object",
            R"({"objects": [{"name": "a", "components": [{"type": "Probe", "peer": "@ghost"}]}]})",
            "/objects/0/components/0/peer", ContentErrorKind::UnknownName},
        BadScene{
            "missing component",
            R"({"objects": [{"name": "a", "components": [{"type": "Probe", "peerProbe": "@b"}]}, {"name": "b"}]})",
            "/objects/0/components/0/peerProbe", ContentErrorKind::UnknownName},
        BadScene{"missing prefab", R"({"objects": [{"prefab": "ghost"}]})", "/objects/0/prefab",
                 ContentErrorKind::UnknownName},
        BadScene{"unnamed object", R"({"objects": [{"children": []}]})", "/objects/0",
                 ContentErrorKind::MissingKey}),
    test::byName);

}  // namespace
}  // namespace rf
