#pragma once
// The engine's world: owns every object, runs the frame in the order of the engine model and
// loads scenes. Systems (physics, animation, UI input, rendering) hook into the frame through
// WorldSystem.
//
// One frame, in this order (the order the game's fairness rests on: whatever moves the play
// runs in the fixed steps, which fall at the same game times whatever the frame rate):
//   host messages -> pending starts -> each fixed step the frame's game time reaches (capped):
//     due deferred calls -> systems' animateFixedStep (fixed-step animators) -> fixedUpdate of
//     all -> systems' physicsStep (the simulation, then contact and trigger callbacks) ->
//     pending starts
//   -> update -> the deferred calls due by the frame's game time -> systems' animate (per-frame
//   animators) -> lateUpdate -> destroy what was marked -> scene switch.
// Input and rendering are the caller's (engine/app), before and after runFrame.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "platform/content.h"
#include "platform/scene.h"

namespace rf::engine {

class WorldImpl;

// A part of the engine that takes part in the frame. All hooks are optional.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // In each fixed step of `h` game seconds, after its due deferred calls and before fixedUpdate,
  // so that fixedUpdate sees what this moves as of this step.
  virtual void animateFixedStep(WorldImpl&, float /*h*/) {}
  // After fixedUpdate of all components, once per fixed step of `h` game seconds; contact
  // callbacks are dispatched from here.
  virtual void physicsStep(WorldImpl&, float /*h*/) {}
  // After update and the deferred calls due by the frame's time, before lateUpdate; `dt` is
  // the game-time frame delta.
  virtual void animate(WorldImpl&, float /*dt*/) {}
  // Before the objects of the current scene are destroyed for a scene switch.
  virtual void sceneUnloading(WorldImpl&) {}
  // After a new scene's objects exist and have woken.
  virtual void sceneLoaded(WorldImpl&) {}
  // An object is about to be freed (its components are still there).
  virtual void objectDestroyed(Object&) {}
};

// What prefab() throws for a prefab that is being loaded already (it includes itself) or that
// lies beyond the prefab include depth: whoever holds the reference rethrows it as a
// ContentError at its own place.
struct PrefabRefused : ContentError {
  using ContentError::ContentError;
};

// What a method's argument conversion throws for a value the method's type cannot hold (an int
// from NaN or from 3e9): the call is not made.
struct MethodArgRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SceneEntry {
  std::string name;
  std::string file;  // relative to the assets folder
};

class WorldImpl final : public World {
 public:
  WorldImpl();
  ~WorldImpl() override;

  // --- World -----------------------------------------------------------------------------------
  Object* createObject(std::string name, Object* parent = nullptr) override;
  Object* instantiate(const Object& original, Object* parent = nullptr) override;
  void destroy(Object* o) override;
  void destroy(Component* c) override;
  Ref<Object> find(std::string_view nameOrPath) const override;
  Ref<Object> findIncludingInactive(std::string_view nameOrPath) const override;
  Ref<Object> findWithTag(std::string_view tag) const override;
  std::vector<Ref<Object>> findAllWithTag(std::string_view tag) const override;
  std::vector<Object*> rootObjects() const override;
  std::vector<Object*> allObjects() const override;
  Ref<Object> prefab(std::string_view name) override;
  void loadScene(int buildIndex) override;
  void loadScene(std::string_view name) override;
  int sceneIndex(std::string_view name) const override;
  const std::string& sceneName() const override { return sceneName_; }
  int sceneBuildIndex() const override { return sceneIndex_; }
  int sceneCount() const override { return static_cast<int>(buildOrder_.size()); }
  bool sendMessage(std::string_view objectName, std::string_view method,
                   const std::string& value) override;

  // --- engine side -----------------------------------------------------------------------------
  Clock& clock() { return clock_; }
  void addSystem(WorldSystem* s) { systems_.push_back(s); }
  void removeSystem(WorldSystem* s);

  // Reads the build order (assets/scenes/build.json) and checks that every scene it lists
  // exists and parses, whichever one runs first. Throws ContentError. `starting` names the scene
  // about to be loaded ("" for the first one listed): its file is parsed here rather than
  // checked, and the tree waits in the content cache for the load, which would otherwise read
  // and scan the file a second time (the menu's is the largest the start reads).
  void loadBuildOrder(std::optional<std::string_view> starting = std::nullopt);
  void setBuildOrder(std::vector<SceneEntry> order) { buildOrder_ = std::move(order); }
  const std::vector<SceneEntry>& buildOrder() const { return buildOrder_; }
  // Loads a scene now (start-up, tests). Throws ContentError; the world is then empty.
  void loadSceneNow(int buildIndex);
  void loadSceneNow(std::string_view name);
  // Loads a scene from a file path relative to the assets folder, outside the build order.
  void loadSceneFile(const std::string& name, const std::string& file, int buildIndex = -1);
  // Destroys every scene object now (onDisable/onDestroy run).
  void clearScene();
  bool sceneSwitchPending() const { return pendingSceneIndex_ >= 0; }

  // Called after every scene switch (the engine checkpoints the store there).
  std::function<void()> onSceneSwitched;

  // Host answers and other outside events queue here and are delivered at the next frame start.
  void postMessage(std::string objectName, std::string method, std::string value);

  // One whole frame of `realDt` real seconds (see the header comment). A frame rate's frames
  // are 1.0 / rate in double: a float's rounding would add up to a step early or late.
  void runFrame(double realDt);
  // Phases, for tests that need to step them by hand.
  void deliverMessages();
  void runPendingStarts();
  // One fixed step: the next on the clock's grid, with its deferred calls and animators.
  void runFixedStep();
  void runUpdate();
  // The deferred calls due by time() (a fixed step's time inside one), in due order, then in
  // the order they were scheduled.
  void runInvokes();
  void runLateUpdate();
  void flushDestroyed();
  void applySceneSwitch();

  // Deferred calls (Component::invoke): due at time() + delay, so one scheduled in a fixed step
  // counts from that step's time and falls due before a later step at every frame rate.
  void addInvoke(Component* c, std::string name, float delay, std::function<void()> fn);
  void cancelInvoke(const Component* c, std::string_view name);  // empty name: all
  bool isInvoking(const Component* c, std::string_view name) const;

  // Bookkeeping called from Object/Component/Transform. Each brings the callbacks in line with
  // the new state through syncComponent, the one lifecycle path.
  void componentAdded(Component* c);
  void setObjectActive(Object& o, bool active);
  void reparented(Object& o);
  void componentEnabledChanged(Component& c);

  // Attaches a root object to the scene (or to the hidden prefab store).
  std::vector<Object*>& roots() { return roots_; }
  Object* createDetached(std::string name);  // a root that is not in the scene (prefab store)
  // The content load in progress (scene_loader.cpp): how many loads are nested, what they have
  // created so far (checked against the content limits), the prefabs being loaded (outermost
  // first), and where each component of a prefab template was read from, so that a copy that
  // fails to load names the prefab file.
  struct ContentLoad {
    struct Place {
      std::string file, pointer;
    };
    int nesting = 0;
    size_t objects = 0;
    size_t components = 0;
    std::vector<std::string> prefabs;
    std::unordered_map<const Component*, Place> templatePlaces;
  };
  ContentLoad& contentLoad() { return contentLoad_; }
  // Wakes `o` and its subtree if active in the hierarchy (after loading or copying).
  void wake(Object& o) { syncTree(o); }

  // Every live component that is a T, in creation order (for systems that scan by type). The
  // world keeps one list per type asked for, so a type the scene does not use costs nothing.
  template <class T, class F>
  void forEach(F&& fn) {
    TypeList& list = typeList(typeSlot<T>(), &castTo<T>);
    for (size_t i = 0; i < list.items.size(); ++i) {
      const TypeEntry e = list.items[i];
      if (!e.component->alive()) continue;
      fn(*static_cast<T*>(e.cast));
    }
  }

 private:
  struct TypeEntry {
    Component* component;
    void* cast;  // the component as the list's type
  };
  using CastFn = void* (*)(Component*);
  struct TypeList {
    CastFn cast = nullptr;  // nullptr: not built yet
    std::vector<TypeEntry> items;
  };
  template <class T>
  static void* castTo(Component* c) {
    return dynamic_cast<T*>(c);
  }
  static size_t nextTypeSlot();
  template <class T>
  static size_t typeSlot() {
    static const size_t slot = nextTypeSlot();
    return slot;
  }
  TypeList& typeList(size_t slot, CastFn cast);

  // The lifecycle path: awake once the object is active in the hierarchy, then onEnable or
  // onDisable as the component's live state (awake, enabled, not destroyed, object active)
  // changes. Idempotent: it only acts on a difference, so any change may call it.
  void syncComponent(Component& c);
  void syncTree(Object& o);
  // Recomputes the cached activeInHierarchy of `o` and its subtree.
  void refreshActive(Object& o);
  void forgetFreed();

  friend class SceneLoader;
  friend class CallbackPause;
  int callbacksPaused_ = 0;
  struct Invoke {
    Ref<Component> target;
    const Component* owner;
    std::string name;
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  struct Message {
    std::string object, method, value;
  };

  void markDestroyed(Object& o);
  void markDead(Object& o);
  // `unlinkFromParent`: false when the parent is being freed too and drops its list whole.
  void freeObject(Object* o, bool unlinkFromParent = true);
  bool freedRoots_ = false;  // roots freed in this flush are still listed
  void cancelInvokesOf(Object* o);
  bool owns(const Object* o) const { return storage_.count(o) != 0; }
  template <class F>
  void eachActiveComponent(std::vector<Component*>& list, F&& f);
  Object* findIn(const std::vector<Object*>& roots, std::string_view nameOrPath,
                 bool includeInactive) const;
  static Object* findByName(Object& o, std::string_view name, bool includeInactive);

  Clock clock_;
  std::vector<WorldSystem*> systems_;
  std::unordered_map<const Object*, std::unique_ptr<Object>> storage_;
  std::vector<Object*> roots_;         // scene roots in order
  std::vector<Object*> prefabRoots_;   // templates, never active in the scene
  std::map<std::string, Object*, std::less<>> prefabs_;
  std::vector<Component*> components_;  // live components in creation order
  // Components that override a phase, in creation order.
  std::vector<Component*> fixedUpdates_, updates_, lateUpdates_;
  std::vector<Component*> pendingStarts_;  // awake, not started yet
  std::vector<TypeList> typeLists_;        // by typeSlot
  uint64_t componentSeq_ = 0;
  std::vector<Object*> destroyedObjects_;
  std::vector<Component*> destroyedComponents_;
  // Freed this flush; kept until the lists above have dropped them.
  std::vector<std::unique_ptr<Object>> freedObjects_;
  std::vector<std::unique_ptr<Component>> freedComponents_;
  std::vector<Invoke> invokes_;
  std::vector<Invoke> dueInvokes_;  // scratch of runInvokes, kept to reuse its storage
  static constexpr double kNoInvoke = 1e300;
  double earliestInvoke_ = kNoInvoke;  // no call of invokes_ is due before this
  uint64_t invokeSeq_ = 0;
  std::deque<Message> messages_;
  std::vector<SceneEntry> buildOrder_;
  ContentLoad contentLoad_;
  std::string sceneName_;
  int sceneIndex_ = -1;
  int pendingSceneIndex_ = -1;
  std::string pendingSceneName_;
};

// The world the platform accessors hand out.
void setActiveWorld(WorldImpl* w);
WorldImpl& activeWorld();

}  // namespace rf::engine
