#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/audio/audio_backend.h"
#include "engine/core/content_files.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/core/world_impl.h"

namespace rf::engine {

void setActiveWorld(WorldImpl* w) { runtime().world = w; }
WorldImpl& activeWorld() {
  WorldImpl* w = runtime().world;
  if (!w) throw std::logic_error("no world is running");
  return *w;
}

WorldImpl::WorldImpl() = default;

WorldImpl::~WorldImpl() {
  // Free without callbacks: game code must not run while the engine shuts down.
  for (auto& [k, o] : storage_) o->components_.clear();
  storage_.clear();
  if (Runtime* r = installedRuntime(); r && r->world == this) r->world = nullptr;
}

// --- objects -----------------------------------------------------------------------------------

Object* WorldImpl::createObject(std::string name, Object* parent) {
  auto owned = std::make_unique<Object>(*this, std::move(name));
  Object* o = owned.get();
  storage_.emplace(o, std::move(owned));
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
  } else {
    roots_.push_back(o);
  }
  refreshActive(*o);
  return o;
}

Object* WorldImpl::createDetached(std::string name) {
  auto owned = std::make_unique<Object>(*this, std::move(name));
  Object* o = owned.get();
  storage_.emplace(o, std::move(owned));
  o->active_ = false;
  refreshActive(*o);
  prefabRoots_.push_back(o);
  return o;
}

Object* WorldImpl::instantiate(const Object& original, Object* parent) {
  Object* copy = SceneLoader::copyTree(*this, original, parent);
  // A template kept in the prefab store is inactive there; its copies are live and active.
  if (!original.parent() &&
      std::find(prefabRoots_.begin(), prefabRoots_.end(), &original) != prefabRoots_.end()) {
    copy->active_ = true;
    refreshActive(*copy);
  }
  wake(*copy);
  return copy;
}

void WorldImpl::refreshActive(Object& o) {
  const Transform* p = o.transform_.parent_;
  o.activeInHierarchy_ = o.active_ && !o.destroyMarked_ && (!p || p->owner_->activeInHierarchy_);
  for (Transform* ch : o.transform_.children_) refreshActive(*ch->owner_);
}

void WorldImpl::syncComponent(Component& c) {
  if (callbacksPaused_) return;
  const Object& o = *c.object_;
  if (!c.awoken_ && !c.destroyMarked_ && o.activeInHierarchy_) {
    c.awoken_ = true;
    pendingStarts_.push_back(&c);
    c.awake();
  }
  // Read again after every callback: each may have changed what it depends on.
  const bool live = c.awoken_ && c.enabled_ && !c.destroyMarked_ && o.activeInHierarchy_;
  if (live && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.onEnable();
  } else if (!live && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
}

void WorldImpl::syncTree(Object& o) {
  if (callbacksPaused_) return;
  // Index loops: callbacks may add components or children on the way.
  for (size_t i = 0; i < o.components_.size(); ++i) syncComponent(*o.components_[i]);
  for (size_t i = 0; i < o.transform_.children_.size(); ++i)
    syncTree(*o.transform_.children_[i]->owner_);
}

void WorldImpl::setObjectActive(Object& o, bool active) {
  if (o.active_ == active) return;
  o.active_ = active;
  refreshActive(o);
  syncTree(o);
}

void WorldImpl::reparented(Object& o) {
  refreshActive(o);
  syncTree(o);
}

void WorldImpl::componentEnabledChanged(Component& c) { syncComponent(c); }

void WorldImpl::componentAdded(Component* c) {
  c->seq_ = componentSeq_++;
  c->phases_ = c->usedPhases();
  components_.push_back(c);
  if (c->phases_ & Component::kFixedUpdatePhase) fixedUpdates_.push_back(c);
  if (c->phases_ & Component::kUpdatePhase) updates_.push_back(c);
  if (c->phases_ & Component::kLateUpdatePhase) lateUpdates_.push_back(c);
  for (TypeList& l : typeLists_)
    if (l.cast)
      if (void* t = l.cast(c)) l.items.push_back({c, t});
  syncComponent(*c);
}

size_t WorldImpl::nextTypeSlot() {
  static size_t next = 0;
  return next++;
}

WorldImpl::TypeList& WorldImpl::typeList(size_t slot, CastFn cast) {
  if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
  TypeList& l = typeLists_[slot];
  if (!l.cast) {
    l.cast = cast;
    for (Component* c : components_)
      if (void* t = cast(c)) l.items.push_back({c, t});
  }
  return l;
}

void WorldImpl::markDestroyed(Object& o) {
  o.destroyMarked_ = true;
  for (Transform* c : o.transform_.children()) markDestroyed(c->object());
}

void WorldImpl::markDead(Object& o) {
  o.markDead();
  for (auto& c : o.components_) {
    c->destroyMarked_ = true;
    c->markDead();
  }
  for (Transform* c : o.transform_.children()) markDead(c->object());
}

void WorldImpl::destroy(Object* o) {
  if (!o || o->destroyMarked_) return;
  // The subtree stops being active at once: onDisable runs now, while it is still whole and
  // its Refs still read, through the same path as a deactivation; onDestroy follows at the
  // end of the frame.
  markDestroyed(*o);
  refreshActive(*o);
  syncTree(*o);
  markDead(*o);
  destroyedObjects_.push_back(o);
}

void WorldImpl::destroy(Component* c) {
  if (!c || c->destroyMarked_) return;
  c->destroyMarked_ = true;
  syncComponent(*c);  // onDisable when it was enabled
  c->markDead();
  destroyedComponents_.push_back(c);
}

// --- lookup ------------------------------------------------------------------------------------

Object* WorldImpl::findIn(const std::vector<Object*>& roots, std::string_view nameOrPath,
                          bool includeInactive) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = nameOrPath.substr(0, slash);
    for (Object* r : roots) {
      if (r->destroyMarked_ || r->name_ != first) continue;
      Object* o = r->findChild(nameOrPath.substr(slash + 1));
      if (o && (includeInactive || o->activeInHierarchy())) return o;
    }
    return nullptr;
  }
  // The scene in order, parents before children (depth first), without a heap-held stack.
  for (Object* r : roots)
    if (Object* o = findByName(*r, nameOrPath, includeInactive)) return o;
  return nullptr;
}

Object* WorldImpl::findByName(Object& o, std::string_view name, bool includeInactive) {
  if (o.destroyMarked_) return nullptr;
  if (!includeInactive && !o.active_) return nullptr;
  if (o.name_ == name) return &o;
  for (Transform* ch : o.transform_.children_)
    if (Object* found = findByName(*ch->owner_, name, includeInactive)) return found;
  return nullptr;
}

Ref<Object> WorldImpl::find(std::string_view nameOrPath) const {
  return findIn(roots_, nameOrPath, false);
}

Ref<Object> WorldImpl::findIncludingInactive(std::string_view nameOrPath) const {
  return findIn(roots_, nameOrPath, true);
}

std::vector<Object*> WorldImpl::allObjects() const {
  std::vector<Object*> out;
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroyMarked_) continue;
    out.push_back(o);
    auto& ch = o->transform_.children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->object());
  }
  return out;
}

Ref<Object> WorldImpl::findWithTag(std::string_view tag) const {
  for (Object* o : allObjects())
    if (o->tag_ == tag && o->activeInHierarchy()) return o;
  return nullptr;
}

std::vector<Ref<Object>> WorldImpl::findAllWithTag(std::string_view tag) const {
  std::vector<Ref<Object>> out;
  for (Object* o : allObjects())
    if (o->tag_ == tag && o->activeInHierarchy()) out.emplace_back(o);
  return out;
}

std::vector<Object*> WorldImpl::rootObjects() const {
  std::vector<Object*> out;
  for (Object* o : roots_)
    if (!o->destroyMarked_) out.push_back(o);
  return out;
}

Ref<Object> WorldImpl::prefab(std::string_view name) {
  auto it = prefabs_.find(name);
  if (it != prefabs_.end()) return it->second;
  // A prefab is recorded only once it has loaded: one that is loading now includes itself.
  const std::string file = "prefabs/" + std::string(name) + ".json";
  auto chain = [&](std::vector<std::string>::const_iterator from) {
    std::string text;
    for (; from != contentLoad_.prefabs.end(); ++from) text += *from + " -> ";
    return text + std::string(name);
  };
  if (auto loop = std::find(contentLoad_.prefabs.begin(), contentLoad_.prefabs.end(), name);
      loop != contentLoad_.prefabs.end())
    throw PrefabRefused(ContentErrorKind::Cycle, file, "/",
                        "prefab '" + std::string(name) + "' includes itself: " + chain(loop));
  const int depthLimit = runtime().contentLimits.prefabDepth;
  if (contentLoad_.prefabs.size() >= static_cast<size_t>(depthLimit))
    throw PrefabRefused(ContentErrorKind::TooLarge, file, "/",
                        "prefabs nested deeper than " + std::to_string(depthLimit) + ": " +
                            chain(contentLoad_.prefabs.begin()));
  contentLoad_.prefabs.emplace_back(name);
  Object* p = nullptr;
  try {
    p = SceneLoader::loadPrefab(*this, std::string(name));
  } catch (...) {
    contentLoad_.prefabs.pop_back();
    throw;
  }
  contentLoad_.prefabs.pop_back();
  prefabs_.emplace(std::string(name), p);
  return p;
}

bool WorldImpl::sendMessage(std::string_view objectName, std::string_view method,
                            const std::string& value) {
  Object* o = find(objectName);
  if (!o) o = findIncludingInactive(objectName);
  if (!o) return false;
  for (auto& c : o->components_) {
    if (c->destroyMarked_) continue;
    if (const Method* m = c->findMethod(method)) {
      try {
        m->call(MethodArg{value});
      } catch (const MethodArgRefused& e) {
        std::fprintf(stderr, "message %.*s.%.*s: %s; not called\n",
                     static_cast<int>(objectName.size()), objectName.data(),
                     static_cast<int>(method.size()), method.data(), e.what());
      }
      return true;
    }
  }
  return false;
}

void WorldImpl::postMessage(std::string objectName, std::string method, std::string value) {
  messages_.push_back({std::move(objectName), std::move(method), std::move(value)});
}

// --- deferred calls ----------------------------------------------------------------------------

void WorldImpl::addInvoke(Component* c, std::string name, float delay, std::function<void()> fn) {
  if (delay < 0) delay = 0;
  const double due = clock_.time() + Clock::seconds(delay);
  earliestInvoke_ = std::min(earliestInvoke_, due);
  invokes_.push_back({Ref<Component>(c), c, std::move(name), due, invokeSeq_++, std::move(fn)});
}

void WorldImpl::cancelInvoke(const Component* c, std::string_view name) {
  auto matches = [&](const Invoke& i) { return i.owner == c && (name.empty() || i.name == name); };
  std::erase_if(invokes_, matches);
  // A call of the batch being run that an earlier one of the batch cancels does not run.
  for (Invoke& i : dueInvokes_)
    if (matches(i)) i.target.reset();
}

bool WorldImpl::isInvoking(const Component* c, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return i.owner == c && i.target && (name.empty() || i.name == name);
  });
}

void WorldImpl::runInvokes() {
  const double now = clock_.time();
  // Runs once per fixed step too: nothing to look at until the earliest call is due (cancelled
  // calls may leave the mark early, never late).
  if (!Clock::reached(earliestInvoke_, now)) return;
  // Take the due calls first: a call may schedule or cancel others. The scratch list keeps its
  // storage from frame to frame.
  dueInvokes_.clear();
  earliestInvoke_ = kNoInvoke;
  std::erase_if(invokes_, [&](Invoke& i) {
    if (!i.target) return true;  // died with its component
    if (Clock::reached(i.due, now)) {
      dueInvokes_.push_back(std::move(i));
      return true;
    }
    earliestInvoke_ = std::min(earliestInvoke_, i.due);
    return false;
  });
  if (dueInvokes_.empty()) return;
  std::sort(dueInvokes_.begin(), dueInvokes_.end(), [](const Invoke& a, const Invoke& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (Invoke& i : dueInvokes_) {
    // A call run earlier in this batch may have destroyed the target or cancelled this one.
    if (!i.target) continue;
    i.fn();
  }
  dueInvokes_.clear();
}

// --- frame -------------------------------------------------------------------------------------

template <class F>
void WorldImpl::eachActiveComponent(std::vector<Component*>& list, F&& f) {
  // New components appended during the loop take part from the next phase on.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->destroyMarked_ || !c->started_ || !c->enabled_) continue;
    if (!c->object_->activeInHierarchy_) continue;
    f(*c);
  }
}

void WorldImpl::deliverMessages() {
  while (!messages_.empty()) {
    Message m = std::move(messages_.front());
    messages_.pop_front();
    if (!sendMessage(m.object, m.method, m.value))
      std::fprintf(stderr, "message %s.%s: no such registered method\n", m.object.c_str(),
                   m.method.c_str());
  }
}

void WorldImpl::runPendingStarts() {
  if (pendingStarts_.empty()) return;
  // In creation order, as a scan of every component would find them.
  std::sort(pendingStarts_.begin(), pendingStarts_.end(),
            [](const Component* a, const Component* b) { return a->seq_ < b->seq_; });
  size_t kept = 0;
  // Index loop: a start may wake more components, which join the end of the list and start in
  // this same pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i];
    if (c->destroyMarked_) continue;
    if (!c->enabled_ || !c->object_->activeInHierarchy_) {
      pendingStarts_[kept++] = c;  // waits until it is enabled and active
      continue;
    }
    c->started_ = true;
    c->start();
  }
  pendingStarts_.resize(kept);
}

void WorldImpl::runFixedStep() {
  clock_.beginFixedStep();
  // The calls due by this step's time, whichever frame it falls in: a frame that ended short of
  // their time left them to here.
  runInvokes();
  for (WorldSystem* s : systems_) s->animateFixedStep(*this, Clock::kFixedStep);
  eachActiveComponent(fixedUpdates_, [](Component& c) { c.fixedUpdate(); });
  for (WorldSystem* s : systems_) s->physicsStep(*this, Clock::kFixedStep);
  clock_.endFixedStep();
}

void WorldImpl::runUpdate() {
  eachActiveComponent(updates_, [](Component& c) { c.update(); });
}

void WorldImpl::runLateUpdate() {
  eachActiveComponent(lateUpdates_, [](Component& c) { c.lateUpdate(); });
}

void WorldImpl::runFrame(double realDt) {
  clock_.beginFrame(realDt);
  // Sound plays in real time: the backend learns once per frame, before any source asks.
  audioBackend().advance(clock_.unscaledDeltaTime());
  deliverMessages();
  runPendingStarts();
  // Asked step by step: a restart of the grid during the frame changes how many are left.
  while (clock_.stepsLeft() > 0) {
    runFixedStep();
    runPendingStarts();
  }
  clock_.endSteps();
  runUpdate();
  // Due after the frame's last step and by the frame's time: the next step's time lies beyond
  // the frame's, so at any frame rate these run between the same two steps; here what only
  // shows (update, the per-frame animation) sees them in this frame already.
  runInvokes();
  for (WorldSystem* s : systems_) s->animate(*this, clock_.deltaTime());
  runLateUpdate();
  flushDestroyed();
  applySceneSwitch();
}

void WorldImpl::freeObject(Object* o, bool unlinkFromParent) {
  // Children first, in order, so that each onDestroy still sees its parent. They leave the list
  // together afterwards rather than one by one (one by one costs the square of their number);
  // until then the freed ones stay in it, destroyed and not yet deallocated (forgetFreed).
  auto& children = o->transform_.children_;
  for (size_t i = 0; i < children.size(); ++i) freeObject(children[i]->owner_, false);
  children.clear();
  for (WorldSystem* s : systems_) s->objectDestroyed(*o);
  for (auto& c : o->components_) {
    if (c->awoken_) c->onDestroy();
  }
  cancelInvokesOf(o);
  for (auto& c : o->components_) {
    std::erase(destroyedComponents_, c.get());
    if (!contentLoad_.templatePlaces.empty()) contentLoad_.templatePlaces.erase(c.get());
  }
  if (Transform* p = o->transform_.parent_) {
    if (unlinkFromParent) std::erase(p->children_, &o->transform_);
  } else {
    // Freed roots leave the root lists together, at the end of the flush.
    freedRoots_ = true;
  }
  auto it = storage_.find(o);
  if (it != storage_.end()) {
    // Freed once the lists have let go of its components (forgetFreed).
    freedObjects_.push_back(std::move(it->second));
    storage_.erase(it);
  }
}
void WorldImpl::cancelInvokesOf(Object* o) {
  std::erase_if(invokes_, [o](const Invoke& i) {
    for (auto& c : o->components_)
      if (i.owner == c.get()) return true;
    return false;
  });
}

void WorldImpl::flushDestroyed() {
  if (destroyedObjects_.empty() && destroyedComponents_.empty()) return;
  while (!destroyedObjects_.empty() || !destroyedComponents_.empty()) {
    auto comps = std::move(destroyedComponents_);
    destroyedComponents_.clear();
    for (Component* c : comps) {
      Object* o = c->object_;
      // The component may belong to an object destroyed in the same frame and already gone.
      if (!owns(o)) continue;
      if (c->awoken_) c->onDestroy();
      std::erase_if(invokes_, [c](const Invoke& i) { return i.owner == c; });
      auto& list = o->components_;
      auto it = std::find_if(list.begin(), list.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != list.end()) {
        freedComponents_.push_back(std::move(*it));
        list.erase(it);
      }
    }
    auto objs = std::move(destroyedObjects_);
    destroyedObjects_.clear();
    for (Object* o : objs) {
      // A parent destroyed in the same batch has freed this one already.
      if (owns(o)) freeObject(o);
    }
  }
  if (freedRoots_) {
    freedRoots_ = false;
    auto freed = [this](const Object* r) { return !owns(r); };
    std::erase_if(roots_, freed);
    std::erase_if(prefabRoots_, freed);
  }
  forgetFreed();
}

void WorldImpl::forgetFreed() {
  // Every component marked for destruction has been freed by now (into the lists above), so
  // the mark alone says which entries to drop; the memory goes after.
  auto gone = [](const Component* c) { return c->destroyMarked_; };
  std::erase_if(components_, gone);
  std::erase_if(fixedUpdates_, gone);
  std::erase_if(updates_, gone);
  std::erase_if(lateUpdates_, gone);
  std::erase_if(pendingStarts_, gone);
  for (TypeList& l : typeLists_)
    std::erase_if(l.items, [](const TypeEntry& e) { return e.component->destroyMarked_; });
  freedComponents_.clear();
  freedObjects_.clear();
}

// --- scenes ------------------------------------------------------------------------------------

void WorldImpl::loadBuildOrder(std::optional<std::string_view> starting) {
  const nlohmann::ordered_json& j = readJsonAsset("scenes/build.json");
  buildOrder_.clear();
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw ContentError(ContentErrorKind::WrongType, "scenes/build.json", "/",
                       "expected an object with a \"scenes\" array");
  size_t i = 0;
  for (const auto& s : j["scenes"]) {
    if (!s.is_string())
      throw ContentError(ContentErrorKind::WrongType, "scenes/build.json",
                         "/scenes/" + std::to_string(i), "expected a scene name");
    std::string name = s.get<std::string>();
    buildOrder_.push_back({name, "scenes/" + name + ".json"});
    ++i;
  }
  // Every listed scene is checked now, so that one that is missing or malformed stops the
  // start, not the switch to it later in play. The checked trees are not kept (the menu would
  // hold every level's while it runs; a scene is parsed again when it is loaded), but for the
  // scene that starts: it is parsed here, with the errors of the check, and its load takes it.
  int start = -1;  // a scene outside the build order starts by its file
  if (starting) start = starting->empty() ? 0 : sceneIndex(*starting);
  for (size_t k = 0; k < buildOrder_.size(); ++k) {
    const SceneEntry& e = buildOrder_[k];
    try {
      if (static_cast<int>(k) == start)
        readJsonAsset(e.file);
      else
        checkJsonAsset(e.file);
    } catch (const ContentError& err) {
      if (err.kind != ContentErrorKind::MissingFile || err.file != e.file) throw;
      throw ContentError(ContentErrorKind::MissingFile, "scenes/build.json",
                         "/scenes/" + std::to_string(k),
                         "scene '" + e.name + "': " + e.file + " " + err.reason);
    }
  }
}

int WorldImpl::sceneIndex(std::string_view name) const {
  for (size_t i = 0; i < buildOrder_.size(); ++i)
    if (buildOrder_[i].name == name) return static_cast<int>(i);
  return -1;
}

void WorldImpl::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    std::fprintf(stderr, "loadScene: no scene with build index %d\n", buildIndex);
    return;
  }
  pendingSceneIndex_ = buildIndex;
}

void WorldImpl::loadScene(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0) {
    std::fprintf(stderr, "loadScene: no scene named '%.*s' in the build order\n",
                 static_cast<int>(name.size()), name.data());
    return;
  }
  pendingSceneIndex_ = i;
}

void WorldImpl::applySceneSwitch() {
  if (pendingSceneIndex_ < 0) return;
  int index = pendingSceneIndex_;
  pendingSceneIndex_ = -1;
  loadSceneNow(index);
}

void WorldImpl::clearScene() {
  for (WorldSystem* s : systems_) s->sceneUnloading(*this);
  auto roots = roots_;
  for (Object* r : roots) destroy(r);
  flushDestroyed();
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const Invoke& i) { return !i.target; }),
                 invokes_.end());
}

void WorldImpl::loadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount())
    throw ContentError(ContentErrorKind::OutOfRange, "scenes/build.json", "/scenes",
                       "no scene with build index " + std::to_string(buildIndex));
  const SceneEntry& e = buildOrder_[static_cast<size_t>(buildIndex)];
  loadSceneFile(e.name, e.file, buildIndex);
}

void WorldImpl::loadSceneNow(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0)
    throw ContentError(ContentErrorKind::UnknownName, "scenes/build.json", "/scenes",
                       "no scene named '" + std::string(name) + "'");
  loadSceneNow(i);
}

void WorldImpl::loadSceneFile(const std::string& name, const std::string& file, int buildIndex) {
  clearScene();
  sceneName_ = name;
  sceneIndex_ = buildIndex;
  try {
    std::vector<Object*> created = SceneLoader::loadScene(*this, file);
    for (Object* o : created) wake(*o);
  } catch (...) {
    clearScene();
    throw;
  }
  for (WorldSystem* s : systems_) s->sceneLoaded(*this);
  if (onSceneSwitched) onSceneSwitched();
}

void WorldImpl::removeSystem(WorldSystem* s) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

}  // namespace rf::engine
