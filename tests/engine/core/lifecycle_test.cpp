// The component lifecycle as a table: each case is a list of operations, each with the exact
// callbacks it must produce, in order. One path brings a component's callbacks in line with
// its state, whatever changed it; these cases pin that path from every side.

#include <gtest/gtest.h>

#include <functional>

#include "support/engine_fixture.h"

namespace rf {
namespace {

using Log = std::vector<std::string>;
// Points at the running fixture's log_. It is null outside a LifecycleFixture, and note() then
// skips the logging.
Log* gLog = nullptr;

// Logs its callbacks as "path.callback" (fixedUpdate and lateUpdate are left out to keep the
// logs short; update stands for the frame phases). `destroyIn` names a callback in which it
// destroys, once, `victim` (its own object when none is set) or, with `destroySelf`, itself.
class Life : public Component {
  RF_COMPONENT(Life)
 public:
  // Makes the three fields settable from scene text, as in "destroyIn": "update", "victim": "@b"
  // in the table below.
  void describe(Fields& f) override { RF_FIELDS(f, destroyIn, victim, destroySelf); }
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

  // Compared with the bare callback name, such as "awake"; while empty it matches none, so the
  // component only logs.
  std::string destroyIn;
  Ref<Object> victim;
  bool destroySelf = false;

 private:
  // The entry is written before the destroy, so a callback comes ahead of the onDisable it causes.
  // The path is read at the time of the call: after a move under "off" the same component logs as
  // "off/a".
  void note(const char* what) {
    if (gLog) gLog->push_back(object().path() + "." + what);
    if (destroyIn != what) return;
    // Must come before the destroy. A destroy calls onDisable at once, which enters note() again,
    // and a component that lives on gets its callback again next frame: with `victim` destroyed
    // and so empty, the fallback would then take down its own object.
    destroyIn.clear();  // once
    if (destroySelf)
      world().destroy(this);
    else
      world().destroy(victim ? victim.get() : &object());
  }
};

// Gives the cases short ways to act on the world by object path, and collects what each action
// logs. The members are public because the steps in the table are plain lambdas that get the
// fixture as an argument.
class LifecycleFixture : public test::WorldFixture {
 protected:
  // Life must be registered before a scene or prefab that names it as a "type" is loaded.
  LifecycleFixture() {
    registerComponentType<Life>();
    gLog = &log_;
  }
  // log_ dies before the base fixture does, so the pointer is cleared first; a callback during the
  // base's teardown then finds null instead of a dead log.
  ~LifecycleFixture() override { gLog = nullptr; }

 public:
  // The path must name an existing object, active or not, since the result is dereferenced
  // unchecked. Paths follow the tree: once "a" is moved under "off" it is found as "off/a".
  Object& at(const char* path) { return *world_.findIncludingInactive(path); }
  // Expects a Life on the object; with two of them, as on "a" in the scene load case, use the log
  // rather than this to tell what ran.
  Life& life(const char* path) { return *at(path).getComponent<Life>(); }
  Life& add(const char* path) { return *at(path).addComponent<Life>(); }
  // One frame that runs no fixed step (less than 0.02 s of game time).
  void frame() { world_.runFrame(0.01f); }
  // Leaves the log empty, so the next step is compared with its own callbacks only.
  Log take() { return std::exchange(log_, {}); }
  void writePrefab(const std::string& name, const std::string& json) {
    writeAsset("prefabs/" + name + ".json", json);
  }
  void unload() { world_.clearScene(); }

  Log log_;
};

// One operation and the whole log it must leave. An empty `log` is a check too: the operation must
// cause no callback.
struct Step {
  const char* what;
  std::function<void(LifecycleFixture&)> run;
  Log log;
};

// A case whose first step isn't a bare "load" needs a scene without a Life component, or the
// callbacks of the load would be mixed into that step's log.
struct LifecycleCase {
  const char* name;
  const char* scene;  // loaded first; its callbacks are the first step's
  std::vector<Step> steps;
};

// GoogleTest finds this by overload and prints the name in place of the bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

const char* const kEmpty = R"({"objects": []})";

// Timing the logs share: awake and onEnable come inside the operation that makes the component
// active, start waits for a frame in which it is enabled, and onDisable comes at once. After a
// destroy, onDestroy waits for the end of the frame; unloading the scene brings it directly. A
// component gets onDisable only if it was enabled: in DestroyTheOwnObjectInAwake, "a" logs awake,
// then only onDestroy.
const LifecycleCase kLifecycleCases[] = {
    {"AddToAnActiveObject",
     R"({"objects": [{"name": "a"}]})",
     {{"load", [](LifecycleFixture&) {}, {}},
      {"add", [](LifecycleFixture& t) { t.add("a"); }, {"a.awake", "a.onEnable"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"a.start", "a.update"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"a.update"}}}},

    {"ActivateTheParentWakesTheChildOnceThenTogglesEnable",
     R"({"objects": [{"name": "p", "active": false, "children": [{"name": "c"}]}]})",
     {{"add to inactive", [](LifecycleFixture& t) { t.add("p/c"); }, {}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {}},
      {"activate parent",
       [](LifecycleFixture& t) { t.at("p").setActive(true); },
       {"p/c.awake", "p/c.onEnable"}},
      {"deactivate", [](LifecycleFixture& t) { t.at("p").setActive(false); }, {"p/c.onDisable"}},
      {"frame while inactive", [](LifecycleFixture& t) { t.frame(); }, {}},
      {"re-activate", [](LifecycleFixture& t) { t.at("p").setActive(true); }, {"p/c.onEnable"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"p/c.start", "p/c.update"}}}},

    {"EnableAndDisable",
     R"({"objects": [{"name": "a", "components": [{"type": "Life"}]}]})",
     {{"load", [](LifecycleFixture&) {}, {"a.awake", "a.onEnable"}},
      {"disable", [](LifecycleFixture& t) { t.life("a").setEnabled(false); }, {"a.onDisable"}},
      {"disable again", [](LifecycleFixture& t) { t.life("a").setEnabled(false); }, {}},
      {"frame while disabled: no start", [](LifecycleFixture& t) { t.frame(); }, {}},
      {"enable", [](LifecycleFixture& t) { t.life("a").setEnabled(true); }, {"a.onEnable"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"a.start", "a.update"}},
      {"deactivate object",
       [](LifecycleFixture& t) { t.at("a").setActive(false); },
       {"a.onDisable"}},
      {"disable while inactive", [](LifecycleFixture& t) { t.life("a").setEnabled(false); }, {}},
      {"activate object: stays disabled",
       [](LifecycleFixture& t) { t.at("a").setActive(true); },
       {}}}},

    {"ADisabledComponentWakesWithItsObjectButIsNotEnabled",
     R"({"objects": [{"name": "a", "active": false,
                      "components": [{"type": "Life", "enabled": false}]}]})",
     {{"load", [](LifecycleFixture&) {}, {}},
      {"activate", [](LifecycleFixture& t) { t.at("a").setActive(true); }, {"a.awake"}},
      {"enable", [](LifecycleFixture& t) { t.life("a").setEnabled(true); }, {"a.onEnable"}}}},

    {"ReparentUnderAnInactiveParentAndBack",
     R"({"objects": [{"name": "off", "active": false},
                     {"name": "a", "components": [{"type": "Life"}]}]})",
     {{"load", [](LifecycleFixture&) {}, {"a.awake", "a.onEnable"}},
      {"under inactive",
       [](LifecycleFixture& t) { t.at("a").transform().setParent(&t.at("off").transform()); },
       {"off/a.onDisable"}},
      {"back to the root",
       [](LifecycleFixture& t) { t.at("off/a").transform().setParent(nullptr); },
       {"a.onEnable"}}}},

    {"DestroyTheOwnObjectInAwake",
     R"({"objects": [{"name": "a", "components": [{"type": "Life", "destroyIn": "awake"}]},
                     {"name": "b", "components": [{"type": "Life"}]}]})",
     {{"load", [](LifecycleFixture&) {}, {"a.awake", "b.awake", "b.onEnable"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"b.start", "b.update", "a.onDestroy"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"b.update"}}}},

    {"DestroyItselfInOnEnable",
     R"({"objects": [{"name": "a"}]})",
     {{"add", [](LifecycleFixture& t) { t.add("a"); }, {"a.awake", "a.onEnable"}},
      {"arm and re-enable",
       [](LifecycleFixture& t) {
         // Armed only now, because the onEnable of the add step must pass without a destroy. No
         // frame has run yet, so start is still due and the last step can show that it is dropped.
         Life& l = t.life("a");
         l.destroyIn = "onEnable";
         l.destroySelf = true;
         // The component is already enabled after the add, so it has to go down before it can get
         // another onEnable. That one destroys it, which gives the second onDisable; the component
         // itself stays in memory until the frame, so `l` is still good here.
         l.setEnabled(false);
         l.setEnabled(true);
       },
       {"a.onDisable", "a.onEnable", "a.onDisable"}},
      {"frame: no start", [](LifecycleFixture& t) { t.frame(); }, {"a.onDestroy"}}}},

    {"DestroyAnotherObjectDuringUpdate",
     R"({"objects": [{"name": "a", "components": [{"type": "Life", "destroyIn": "update",
                                                    "victim": "@b"}]},
                     {"name": "b", "children": [{"name": "c", "components": [{"type": "Life"}]}],
                      "components": [{"type": "Life"}]}]})",
     {{"load",
       [](LifecycleFixture&) {},
       {"a.awake", "a.onEnable", "b.awake", "b.onEnable", "b/c.awake", "b/c.onEnable"}},
      {"frame",
       [](LifecycleFixture& t) { t.frame(); },
       // b and c start (start runs before the frame), then a's update takes them down: their
       // onDisable at once, their updates no more, onDestroy (children first) at the end.
       {"a.start", "b.start", "b/c.start", "a.update", "b.onDisable", "b/c.onDisable",
        "b/c.onDestroy", "b.onDestroy"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"a.update"}}}},

    {"InstantiateAnActiveTemplate",
     R"({"objects": [{"name": "copies"}, {"name": "t", "components": [{"type": "Life"}]}]})",
     {{"load", [](LifecycleFixture&) {}, {"t.awake", "t.onEnable"}},
      {"instantiate",
       [](LifecycleFixture& t) { instantiate(t.at("t"), &t.at("copies")); },
       {"copies/t.awake", "copies/t.onEnable"}},
      {"frame",
       [](LifecycleFixture& t) { t.frame(); },
       {"t.start", "copies/t.start", "t.update", "copies/t.update"}}}},

    {"InstantiateAnInactiveTemplate",
     R"({"objects": [{"name": "copies"},
                     {"name": "t", "active": false, "components": [{"type": "Life"}]}]})",
     {{"load", [](LifecycleFixture&) {}, {}},
      {"instantiate: the copy is inactive too",
       [](LifecycleFixture& t) { instantiate(t.at("t"), &t.at("copies")); },
       {}},
      {"activate the copy",
       [](LifecycleFixture& t) { t.at("copies/t").setActive(true); },
       {"copies/t.awake", "copies/t.onEnable"}},
      {"frame", [](LifecycleFixture& t) { t.frame(); }, {"copies/t.start", "copies/t.update"}}}},

    {"InstantiateAPrefabWakesTheCopyAtOnce",
     kEmpty,
     {{"instantiate",
       [](LifecycleFixture& t) {
         // The file has to be there before the prefab is asked for by name.
         t.writePrefab("thing",
                       R"({"name": "thing", "components": [{"type": "Life"}],
                          "children": [{"name": "part", "components": [{"type": "Life"}]}]})");
         Ref<Object> p = world().prefab("thing");
         // On failure this leaves the lambda only, before the dereference; the table test still
         // goes on to compare the log.
         ASSERT_TRUE(p);
         // Without a parent the copy lands at the root, hence the paths "thing" and "thing/part".
         // The log holds one set of callbacks, the copy's: the prefab itself doesn't wake.
         instantiate(*p);
       },
       {"thing.awake", "thing.onEnable", "thing/part.awake", "thing/part.onEnable"}}}},

    {"SceneLoadWakesInTreeOrderAfterEveryObjectExists",
     R"({"objects": [{"name": "a", "components": [{"type": "Life"}, {"type": "Life"}]},
                     {"name": "off", "active": false, "components": [{"type": "Life"}]},
                     {"name": "p", "children": [
                       {"name": "c", "components": [{"type": "Life"}]},
                       {"name": "d", "active": false, "components": [{"type": "Life"}]}]}]})",
     {{"load",
       [](LifecycleFixture&) {},
       {"a.awake", "a.onEnable", "a.awake", "a.onEnable", "p/c.awake", "p/c.onEnable"}},
      {"frame",
       [](LifecycleFixture& t) { t.frame(); },
       {"a.start", "a.start", "p/c.start", "a.update", "a.update", "p/c.update"}},
      {"unload",
       [](LifecycleFixture& t) { t.unload(); },
       // Only what woke is destroyed with callbacks: "off" and "p/d" never woke.
       {"a.onDisable", "a.onDisable", "p/c.onDisable", "a.onDestroy", "a.onDestroy",
        "p/c.onDestroy"}}}},
};

// The parameter is mixed in here rather than in LifecycleFixture, so that the TEST_F tests below
// can use the same fixture without one.
class LifecycleTable : public LifecycleFixture,
                       public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, EachOperationProducesExactlyItsCallbacks) {
  const LifecycleCase& c = GetParam();
  // Loaded outside the loop, which is why the "load" steps have an empty body: they only collect
  // what this line logged.
  loadSceneText("s", c.scene);
  for (const Step& s : c.steps) {
    s.run(*this);
    // take() empties the log even on a mismatch, and EXPECT goes on, so one wrong step is reported
    // without spilling its callbacks into the next.
    EXPECT_EQ(take(), s.log) << "after: " << s.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTable, ::testing::ValuesIn(kLifecycleCases),
                         [](const ::testing::TestParamInfo<LifecycleCase>& i) {
                           // Case names become test names, so they must be unique and hold only
                           // letters, digits and underscores.
                           return std::string(i.param.name);
                         });

// Listeners belong to a component: once it is destroyed (and freed) they never run. Under the
// sanitizers, a call would read the freed owner.
TEST_F(LifecycleFixture, AListenerOfADestroyedOwnerIsDroppedAndNeverCalled) {
  loadSceneText("s", R"({"objects": [{"name": "hero", "components": [{"type": "Life"}]},
                                     {"name": "ui", "components": [{"type": "Life"}]}]})");
  Event pressed;
  // A raw pointer on purpose: unlike a Ref it doesn't turn empty, so it dangles once the frame
  // below has freed the component.
  Life* hero = &life("hero");
  int heroCalls = 0, uiCalls = 0;
  pressed.addListener(*hero, [hero, &heroCalls] { heroCalls += hero->enabled() ? 1 : 0; });
  pressed.addListener(life("ui"), [&uiCalls] { ++uiCalls; });
  pressed.invoke();
  EXPECT_EQ(heroCalls, 1);
  EXPECT_EQ(pressed.listenerCount(), 2u);

  // Destroys the whole object, and the component that owns the listener with it. From here on the
  // hero's count must stay at 1, both while the owner is only marked and after it is freed.
  world_.destroy(&at("hero"));
  pressed.invoke();  // destroyed, not yet freed
  frame();           // freed
  pressed.invoke();
  EXPECT_EQ(heroCalls, 1);
  // One for each invoke: losing the other listener must not disturb this one.
  EXPECT_EQ(uiCalls, 3);
  // The dead owner's listener is removed from the list, not just skipped.
  EXPECT_EQ(pressed.listenerCount(), 1u);
}

TEST_F(LifecycleFixture, AListenerThatDestroysALaterOwnerStopsItThatSameInvoke) {
  loadSceneText("s", R"({"objects": [{"name": "a", "components": [{"type": "Life"}]},
                                     {"name": "b", "components": [{"type": "Life"}]}]})");
  Event e;
  Log order;
  // Listeners run in the order they were added, so this one acts while b's is still to come in the
  // same invoke.
  e.addListener(life("a"), [&] {
    order.push_back("a");
    // Destroys the component alone; object b stays. No frame runs before the check, so b's
    // listener has to be stopped by the destroy mark, not by the freeing.
    world_.destroy(&life("b"));
  });
  e.addListener(life("b"), [&] { order.push_back("b"); });
  e.invoke();
  EXPECT_EQ(order, (Log{"a"}));
}

// activeInHierarchy is kept, not walked: every change of a flag, a parent or a destroy mark
// anywhere above an object shows at once.
TEST_F(LifecycleFixture, ActiveInHierarchyFollowsFlagsParentsAndDestruction) {
  loadSceneText("s", R"({"objects": [{"name": "a", "children": [{"name": "b", "children": [
                                       {"name": "c"}]}]},
                                     {"name": "off", "active": false}]})");
  // Held by Ref because its path changes with the move below, and because the last check needs to
  // see it turn empty.
  Ref<Object> c = world_.find("a/b/c");
  // Reads a, b and c in that order. The first two are looked up by path on each call, so it works
  // only while they stay where they are.
  auto states = [&] {
    return std::vector<bool>{at("a").activeInHierarchy(), at("a/b").activeInHierarchy(),
                             c->activeInHierarchy()};
  };
  using V = std::vector<bool>;
  EXPECT_EQ(states(), (V{true, true, true}));
  at("a/b").setActive(false);
  EXPECT_EQ(states(), (V{true, false, false}));
  at("a").setActive(false);
  // Sets b's own flag while its parent is off: b and c must stay inactive now, yet come back with
  // a alone two lines on.
  at("a/b").setActive(true);
  EXPECT_EQ(states(), (V{false, false, false}));
  at("a").setActive(true);
  EXPECT_EQ(states(), (V{true, true, true}));
  // The flag of c is untouched; it goes inactive only through its new parent.
  c->transform().setParent(&at("off").transform());
  EXPECT_FALSE(c->activeInHierarchy());
  at("off").setActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
  // A new object must take its state from the chain above it at creation, with no later change to
  // trigger it.
  Object* made = world_.createObject("made", c.get());
  EXPECT_TRUE(made->activeInHierarchy());
  // Two levels above `made`, so the mark has to reach down through c. `made` can still be read
  // through its raw pointer, as no frame has run to free it.
  world_.destroy(&at("off"));
  EXPECT_FALSE(made->activeInHierarchy());
  // The Ref reads as empty from the destroy on, before the object is freed.
  EXPECT_FALSE(c);
}

}  // namespace
}  // namespace rf
